#pragma once

// The two encodings the converter reads and writes, by the names iconv knows them by,
// and the rule for the output encoding when none is given.

#include <optional>
#include <string>
#include <string_view>

namespace kirlator::cli {

enum class Encoding { Utf8, Cp1251 };
enum class InputEncoding { Auto, Utf8, Cp1251 };

// The usual spellings, in any case: UTF-8, utf8; Windows-1251, CP1251, 1251, ...
std::optional<Encoding> EncodingByName(std::string_view name);
// As EncodingByName, and "auto".
std::optional<InputEncoding> InputEncodingByName(std::string_view name);

// The name iconv and the help use: "UTF-8", "Windows-1251".
std::string_view EncodingName(Encoding e);

// The output encoding when none is given: the locale's character set as
// nl_langinfo(CODESET) names it, UTF-8 for the C and POSIX locales and whatever else the
// converter cannot write. `codeset` may be null (no locale could be set).
Encoding EncodingOfCodeset(const char* codeset);

// Sets the process's locale from its environment and returns its character set's
// encoding by EncodingOfCodeset.
Encoding LocaleEncoding();

}  // namespace kirlator::cli
