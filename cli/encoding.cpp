#include "cli/encoding.h"

#include <clocale>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <langinfo.h>
#endif

namespace kirlator::cli {

namespace {

// Lower case without '-', '_' and spaces: "Windows-1251" and "WINDOWS_1251" meet.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

}  // namespace

std::optional<Encoding> EncodingByName(std::string_view name) {
  const std::string f = Folded(name);
  if (f == "utf8") return Encoding::Utf8;
  if (f == "cp1251" || f == "windows1251" || f == "1251" || f == "win1251" || f == "mscyrl" ||
      f == "ansi1251") {
    return Encoding::Cp1251;
  }
  return std::nullopt;
}

std::optional<InputEncoding> InputEncodingByName(std::string_view name) {
  if (Folded(name) == "auto") return InputEncoding::Auto;
  const std::optional<Encoding> e = EncodingByName(name);
  if (!e) return std::nullopt;
  return *e == Encoding::Utf8 ? InputEncoding::Utf8 : InputEncoding::Cp1251;
}

std::string_view EncodingName(Encoding e) { return e == Encoding::Utf8 ? "UTF-8" : "Windows-1251"; }

Encoding EncodingOfCodeset(const char* codeset) {
  if (codeset != nullptr && EncodingByName(codeset) == Encoding::Cp1251) return Encoding::Cp1251;
  return Encoding::Utf8;
}

Encoding LocaleEncoding() {
  // The value that decides LC_CTYPE, by POSIX precedence. Setting a locale costs more
  // than converting a short text; where its character set is plain from its name, the
  // name answers.
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && *value != '\0') break;
    value = nullptr;
  }
  if (value == nullptr) return Encoding::Utf8;
  const std::string folded = Folded(value);
  if (folded == "c" || folded == "posix" || folded.find("utf8") != std::string::npos) {
    return Encoding::Utf8;
  }
  // Only the character set matters; messages stay Russian whatever the locale says.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return Encoding::Utf8;
#if defined(CODESET)
  return EncodingOfCodeset(nl_langinfo(CODESET));
#else
  return Encoding::Utf8;
#endif
}

}  // namespace kirlator::cli
