/*
 * Streams XML through a libxml2 text writer into a memory buffer, both owned by the object.
 * `StartWriting` must come first because it creates them, and `StopWriting` must come before the
 * result is read. The bool methods turn libxml2's negative error return into false.
 */
#include "platform/base/xml/xml_writer.h"

#include <libxml/xmlwriter.h>

namespace {

const xmlChar* Text(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

}  // namespace

XmlWriter::XmlWriter() = default;

XmlWriter::~XmlWriter() {
  // The writer goes first because freeing it can still flush output into the buffer.
  if (writer_) {
    xmlFreeTextWriter(writer_);
  }
  if (buffer_) {
    xmlBufferFree(buffer_);
  }
}

void XmlWriter::StartWriting() {
  buffer_ = xmlBufferCreate();
  writer_ = xmlNewTextWriterMemory(buffer_, 0);
  xmlTextWriterSetIndent(writer_, 0);
  xmlTextWriterStartDocument(writer_, nullptr, nullptr, nullptr);
}

void XmlWriter::StopWriting() {
  // Closes any elements still open. The buffer outlives the writer for `GetWrittenString`, and the
  // null keeps the destructor from freeing the writer twice.
  xmlTextWriterEndDocument(writer_);
  xmlFreeTextWriter(writer_);
  writer_ = nullptr;
}

bool XmlWriter::StartElement(const std::string& name) {
  return xmlTextWriterStartElement(writer_, Text(name)) >= 0;
}

bool XmlWriter::EndElement() {
  return xmlTextWriterEndElement(writer_) >= 0;
}

bool XmlWriter::AddAttribute(const std::string& name,
                             const std::string& value) {
  return xmlTextWriterWriteAttribute(writer_, Text(name), Text(value)) >= 0;
}

bool XmlWriter::WriteElement(const std::string& name,
                             const std::string& content) {
  return xmlTextWriterWriteElement(writer_, Text(name), Text(content)) >= 0;
}

bool XmlWriter::AppendElementContent(const std::string& content) {
  return xmlTextWriterWriteString(writer_, Text(content)) >= 0;
}

std::string XmlWriter::GetWrittenString() const {
  if (!buffer_) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                     xmlBufferLength(buffer_));
}
