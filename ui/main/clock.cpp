#include "ui/main/clock.h"

namespace kirlator::ui {

QDateTime SystemNow() { return QDateTime::currentDateTime(); }

// Built from the numbers rather than with a locale's format, so that the panels read the
// same on every system.
QString ClockTimeText(const QTime& time) {
  return QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString ClockDateText(const QDate& date) {
  return QStringLiteral("%1.%2.%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

}  // namespace kirlator::ui
