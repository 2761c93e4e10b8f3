/*
 * Checks that a clipboard writer commits once, when it goes out of scope, however many formats it
 * was given. Counts are compared with values read beforehand, since the clipboard is shared across
 * the thread.
 */
#include "platform/ui/base/clipboard/clipboard.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ClipboardTest, OneWriterMakesOneWriteAndAdvancesTheSequence) {
  Clipboard* clipboard = Clipboard::GetForCurrentThread();
  const uint64_t before =
      clipboard->GetSequenceNumber(ClipboardBuffer::kCopyPaste);
  const int writes = clipboard->write_count_for_testing();
  {
    ScopedClipboardWriter writer(ClipboardBuffer::kCopyPaste);
    writer.WriteText(u"a");
    writer.WriteRTF("r");
  }
  { ScopedClipboardWriter nothing(ClipboardBuffer::kCopyPaste); }
  // Text and RTF together make one write; the writer that received nothing adds none.
  EXPECT_EQ(clipboard->write_count_for_testing(), writes + 1);
  EXPECT_EQ(clipboard->GetSequenceNumber(ClipboardBuffer::kCopyPaste),
            before + 1);
  EXPECT_EQ(clipboard->GetSequenceNumber(ClipboardBuffer::kSelection), 0u);
  // Clearing also advances the sequence number, though it is no writer's commit.
  clipboard->Clear(ClipboardBuffer::kCopyPaste);
  EXPECT_EQ(clipboard->GetSequenceNumber(ClipboardBuffer::kCopyPaste),
            before + 2);
  EXPECT_FALSE(clipboard->IsFormatAvailable(ClipboardFormatType::RtfType(),
                                            ClipboardBuffer::kCopyPaste));
}

}  // namespace
}  // namespace ui
