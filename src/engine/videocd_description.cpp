// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/videocd_description.h"

#include <cstdint>
#include <cstdio>

#include "platform/file_io.h"

namespace quillet {
namespace {

// The identifiers under which the image tool's XML reader knows its document type.
constexpr const char* kDtdPublicId = "-//GNU//DTD VideoCD//EN";
constexpr const char* kDtdSystemId = "http://www.gnu.org/software/vcdimager/videocd.dtd";
constexpr const char* kNamespace = "http://www.gnu.org/software/vcdimager/1.0/";

constexpr std::size_t kMaxVolumeLabel = 127;

struct KindAttributes {
  const char* discClass;
  const char* version;
};

// Indexed by DiscKind - 1.
constexpr KindAttributes kKinds[] = {
    {"vcd", "1.0"}, {"vcd", "1.1"}, {"vcd", "2.0"}, {"svcd", "1.0"}, {"hqvcd", "1.0"},
};

// The characters written as references in any text: the ampersand, these Latin-1 letters and
// signs, and the markup characters.
bool IsEscaped(std::uint32_t c) {
  switch (c) {
    case 38:
    case 199: case 252: case 233: case 226: case 228: case 224: case 229:
    case 231: case 234: case 235: case 232: case 239: case 238: case 236:
    case 196: case 197: case 201: case 230: case 198: case 244: case 246:
    case 242: case 251: case 249: case 255: case 214: case 220: case 162:
    case 163: case 165: case 225: case 237: case 243: case 250: case 241:
    case 209: case 170: case 186: case 191: case 189: case 188: case 161:
      return true;
    // Markup characters a file name may hold; copied as they are, they would end the
    // attribute early and break the document.
    case '"': case '<': case '>':
      return true;
    default:
      return false;
  }
}

void AppendReference(std::string& out, std::uint32_t c) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#%03d;", static_cast<int>(c));
  out += reference;
}

// Length of the UTF-8 sequence at `pos` and its code point; 0 when the bytes there are not
// well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
std::size_t DecodeUtf8(const std::string& text, std::size_t pos, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length;
  std::uint32_t value;
  std::uint32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

bool IsValidUtf8(const std::string& text) {
  std::uint32_t ignored;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = DecodeUtf8(text, pos, ignored);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// At most 127 bytes; a UTF-8 label is not cut inside a character, which would leave the
// document with malformed text that the XML reader refuses.
std::string CutVolumeLabel(const std::string& label) {
  if (label.size() <= kMaxVolumeLabel) return label;
  std::size_t end = kMaxVolumeLabel;
  if (IsValidUtf8(label)) {
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) --end;
  }
  return label.substr(0, end);
}

}  // namespace

std::string IndentedLine(int n, const char* format, ...) {
  std::string line(n > 0 ? static_cast<std::size_t>(n) : 0, ' ');
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    const std::size_t start = line.size();
    line.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data() + start, static_cast<std::size_t>(length) + 1, format, args);
    line.resize(start + static_cast<std::size_t>(length));
  }
  va_end(args);
  return line;
}

std::string EscapePath(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  if (IsValidUtf8(text)) {
    // File names on this system are UTF-8; the table names characters, so match them by code
    // point. Matching single bytes would split multi-byte characters and leave the image tool
    // a name that no longer exists.
    for (std::size_t pos = 0; pos < text.size();) {
      std::uint32_t c = 0;
      const std::size_t length = DecodeUtf8(text, pos, c);
      // The image tool finds UTF-8 names only through references, so every character beyond
      // ASCII goes as one, not just those of the table.
      if (IsEscaped(c) || c >= 0x80) {
        AppendReference(out, c);
      } else {
        out.append(text, pos, length);
      }
      pos += length;
    }
  } else {
    // Not UTF-8: take the bytes as Latin-1, which is what the table's values are.
    for (const char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      if (IsEscaped(byte)) {
        AppendReference(out, byte);
      } else {
        out += ch;
      }
    }
  }
  return out;
}

int VideoCdDescription::WriteDescription(const std::string& path,
                                         const std::string& applicationId,
                                         const std::string& publisherId) const {
  if (DiscKind < 1 || DiscKind > 5) return -1;
  const KindAttributes& kind = kKinds[DiscKind - 1];
  const int count = static_cast<int>(sequenceFiles.size());
  const std::string label = CutVolumeLabel(volumeLabel);

  std::string document;
  const auto add = [&document](const std::string& line) {
    document += line;
    document += "\r\n";
  };
  add(IndentedLine(0, "<?xml version=\"1.0\"?>"));
  add(IndentedLine(0, "<!DOCTYPE videocd PUBLIC \"%s\" \"%s\">", kDtdPublicId, kDtdSystemId));
  add(IndentedLine(0, "<videocd xmlns=\"%s\" class=\"%s\" version=\"%s\">", kNamespace,
                   kind.discClass, kind.version));
  add(IndentedLine(2, "<info>"));
  add(IndentedLine(4, "<album-id/>"));
  add(IndentedLine(4, "<volume-count>%d</volume-count>", count));
  add(IndentedLine(4, "<volume-number>%d</volume-number>", count));
  add(IndentedLine(4, "<restriction>%d</restriction>", 0));
  add(IndentedLine(2, "</info>"));
  add(IndentedLine(2, "<pvd>"));
  add(IndentedLine(4, "<volume-id>%s</volume-id>", label.c_str()));
  add(IndentedLine(4, "<system-id>%s</system-id>", "CD-RTOS CD-BRIDGE"));
  add(IndentedLine(4, "<application-id>%s</application-id>", applicationId.c_str()));
  add(IndentedLine(4, "<preparer-id/>"));
  add(IndentedLine(4, "<publisher-id>%s</publisher-id>", publisherId.c_str()));
  add(IndentedLine(2, "</pvd>"));
  add(IndentedLine(2, "<sequence-items>"));
  for (int i = 0; i < count; ++i) {
    add(IndentedLine(4, "<sequence-item src=\"%s\" id=\"seq_%d_movie\"/>",
                     EscapePath(sequenceFiles[static_cast<std::size_t>(i)]).c_str(), i));
  }
  add(IndentedLine(2, "</sequence-items>"));
  add(IndentedLine(0, "</videocd>"));

  if (path.empty()) return -1;
  // A short write leaves a document the image tool cannot read, so it counts as a failure
  // just like writing nothing.
  return platform::WriteWholeFile(path, document) ? 0 : -1;
}

}  // namespace quillet
