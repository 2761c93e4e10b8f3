/*
 * Registers desktop media sources with DesktopStreamsRegistry and checks who can trade the
 * returned id back for the source. A refused request answers with an id of TYPE_NONE. Each test
 * uses its own registry, and within the first test the order of requests matters, since a
 * successful one uses up the id.
 */
#include "platform/content/public/browser/desktop_streams_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/network/url/gurl.h"

namespace content {
namespace {

// An id gives its source once, and only to the frame, origin and type it
// was registered for.
TEST(DesktopStreamsRegistryTest, AnIdOpensOnceForItsRequesterOnly) {
  using Type = DesktopStreamsRegistry::Type;
  const url::Origin origin = url::Origin::Create(GURL("https://a.test/page"));
  // These ids differ from the requester's 7 and 2, so mixing up source and requester would show.
  DesktopMediaID source;
  source.type = DesktopMediaID::TYPE_WEB_CONTENTS;
  source.render_process_id = 4;
  source.render_frame_id = 9;

  // Each row differs from the registration in one respect, so that alone must cause the refusal.
  // The path in the URL does not count towards the origin.
  struct Case {
    const char* name;
    int process;
    int frame;
    const char* url;
    Type type;
  } refused[] = {
      {"another process", 8, 2, "https://a.test/", Type::kTabStream},
      {"another frame", 7, 3, "https://a.test/", Type::kTabStream},
      {"another origin", 7, 2, "https://b.test/", Type::kTabStream},
      {"another port", 7, 2, "https://a.test:8443/", Type::kTabStream},
      {"an opaque origin", 7, 2, "data:text/html,x", Type::kTabStream},
      {"another type", 7, 2, "https://a.test/", Type::kScreenStream},
  };
  DesktopStreamsRegistry registry;
  const std::string id =
      registry.RegisterStream(7, 2, origin, source, Type::kTabStream);
  EXPECT_EQ(id.size(), 24u);
  // Identical arguments still yield a fresh id.
  EXPECT_NE(registry.RegisterStream(7, 2, origin, source, Type::kTabStream),
            id);
  // These refusals must not consume the id, because the matching request further down still has to
  // succeed.
  for (const Case& c : refused) {
    EXPECT_EQ(
        registry
            .RequestMediaForStreamId(id, c.process, c.frame,
                                     url::Origin::Create(GURL(c.url)), c.type)
            .type,
        DesktopMediaID::TYPE_NONE)
        << c.name;
  }
  EXPECT_EQ(
      registry.RequestMediaForStreamId("", 7, 2, origin, Type::kTabStream).type,
      DesktopMediaID::TYPE_NONE);
  const DesktopMediaID given =
      registry.RequestMediaForStreamId(id, 7, 2, origin, Type::kTabStream);
  EXPECT_EQ(given.ToString(), source.ToString());
  EXPECT_EQ(
      registry.RequestMediaForStreamId(id, 7, 2, origin, Type::kTabStream).type,
      DesktopMediaID::TYPE_NONE)
      << "a second use";
}

// Opaque origins register but never redeem, not even for themselves.
TEST(DesktopStreamsRegistryTest, AnOpaqueRequesterRedeemsNothing) {
  DesktopStreamsRegistry registry;
  const url::Origin opaque;
  DesktopMediaID source;
  source.type = DesktopMediaID::TYPE_WEB_CONTENTS;
  const std::string id = registry.RegisterStream(
      1, 1, opaque, source, DesktopStreamsRegistry::Type::kTabStream);
  // All arguments equal the registered ones, so only the origin being opaque can refuse this.
  EXPECT_EQ(registry
                .RequestMediaForStreamId(
                    id, 1, 1, opaque, DesktopStreamsRegistry::Type::kTabStream)
                .type,
            DesktopMediaID::TYPE_NONE);
}

}  // namespace
}  // namespace content
