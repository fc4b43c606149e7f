#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

namespace kirlator::ui {

// Where the clock reads the current local date and time; tests drive it with their own.
using TimeSource = std::function<QDateTime()>;

// QDateTime::currentDateTime.
QDateTime SystemNow();

// The time panel's text: the hour of the 24-hour clock without a leading zero, a colon
// and two digits of minutes ("9:05", "23:59").
QString ClockTimeText(const QTime& time);

// The date panel's text: two digits of day, of month and four of year, each followed
// but the last by a full stop ("05.03.2001").
QString ClockDateText(const QDate& date);

}  // namespace kirlator::ui
