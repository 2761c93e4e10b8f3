#ifndef PLATFORM_BASE_XML_XML_WRITER_H_
#define PLATFORM_BASE_XML_XML_WRITER_H_

#include <string>

struct _xmlBuffer;
struct _xmlTextWriter;

// A streaming XML writer over libxml2's text writer: elements are started
// and ended, attributes go to the element just started, and text (UTF-8)
// is escaped by the writer. The result begins with the writer's
// declaration line. One thread.
class XmlWriter {
 public:
  XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;
  ~XmlWriter();

  void StartWriting();
  void StopWriting();
  bool StartElement(const std::string& name);
  bool EndElement();
  bool AddAttribute(const std::string& name, const std::string& value);
  // A whole element holding `content`.
  bool WriteElement(const std::string& name, const std::string& content);
  bool AppendElementContent(const std::string& content);
  // What was written up to `StopWriting`.
  std::string GetWrittenString() const;

 private:
  _xmlBuffer* buffer_ = nullptr;
  _xmlTextWriter* writer_ = nullptr;
};

#endif  // PLATFORM_BASE_XML_XML_WRITER_H_
