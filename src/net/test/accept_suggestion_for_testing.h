#ifndef SRC_NET_TEST_ACCEPT_SUGGESTION_FOR_TESTING_H_
#define SRC_NET_TEST_ACCEPT_SUGGESTION_FOR_TESTING_H_

#include <cstddef>
#include <string>
#include <vector>

namespace blink {
class AssociatedInterfaceProvider;
}  // namespace blink

namespace vireo {

// Plays the datalist popup's choice of row `index` of `values` for the
// frame behind `provider`: a fresh agent remote, the row's value sent, the
// remote dropped. An index outside `values` sends nothing. Test builds
// only; UI thread.
void AcceptSuggestionForTesting(blink::AssociatedInterfaceProvider* provider,
                                const std::vector<std::u16string>& values,
                                size_t index);

}  // namespace vireo

#endif  // SRC_NET_TEST_ACCEPT_SUGGESTION_FOR_TESTING_H_
