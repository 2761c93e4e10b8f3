#ifndef SRC_WIN_PREFERRED_LANGUAGES_H_
#define SRC_WIN_PREFERRED_LANGUAGES_H_

#include <string>
#include <vector>

namespace vireo {

// The platform's globalization-preferences list; false when the list
// cannot be read (an element that cannot be read is skipped).
bool ReadGlobalizationLanguages(std::vector<std::u16string>* languages);

// The user's preferred languages as tags, in the platform's order: the
// globalization preferences, else the thread's preferred interface
// languages. An empty preferences list is an answer of its own.
std::vector<std::string> GetPreferredSystemLanguages();

}  // namespace vireo

#endif  // SRC_WIN_PREFERRED_LANGUAGES_H_
