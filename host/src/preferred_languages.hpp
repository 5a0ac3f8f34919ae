// The desktop's languages as the web view's preferred languages. GLib reads
// them from the locale's variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as
// locale names; the page reads them (navigator.languages) as language tags.
// That is how a first start speaks the desktop's language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zendula {

// "es_ES.UTF-8" gives "es-ES"; the codeset and modifier are dropped,
// duplicates after that too, and so are "C" and "POSIX", which name no
// language. The order, most preferred first, is kept.
std::vector<std::string> preferred_languages(const std::vector<std::string_view>& locale_names);

}  // namespace zendula
