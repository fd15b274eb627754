// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/chapters.h"

#include "media/av_owners.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>

namespace quillet::media {

// Turns a file's chapters into named segments in two passes. The first reads start, end and title
// and shifts the times to count from the file's start. The second runs once the list is sorted,
// because filling in or trimming an end needs the start that follows. A file that cannot be opened
// leaves chapters as it was.
bool ReadChapters(const std::string& path, std::vector<Segment>& chapters, std::string& error) {
  AVFormatContext* opened = nullptr;
  if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0) {
    error = "cannot open it: " + AvError(code);
    return false;
  }
  const InputPtr input(opened);
  const double offset =
      input->start_time != AV_NOPTS_VALUE ? input->start_time / double(AV_TIME_BASE) : 0.0;
  const double length = input->duration > 0 ? input->duration / double(AV_TIME_BASE) : 0.0;
  chapters.clear();
  for (unsigned i = 0; i < input->nb_chapters; ++i) {
    const AVChapter* chapter = input->chapters[i];
    Segment segment;
    segment.start = std::max(0.0, chapter->start * av_q2d(chapter->time_base) - offset);
    // An end of 0 marks a missing one; it is never past the start, so the second pass replaces it.
    segment.end = chapter->end > chapter->start ? chapter->end * av_q2d(chapter->time_base) - offset
                                                : 0.0;
    if (const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        title != nullptr && title->value[0] != '\0') {
      segment.name = title->value;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "Chapter %u", i + 1);
      segment.name = name;
    }
    chapters.push_back(segment);
  }
  std::stable_sort(chapters.begin(), chapters.end(),
                   [](const Segment& a, const Segment& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // Starts of 0 and 60 without ends, in a file of 100 seconds, become 0 to 60 and 60 to 100.
    const double next = i + 1 < chapters.size() ? chapters[i + 1].start : length;
    // No end, or one past the next chapter's start: up to the next one.
    if (!(chapters[i].end > chapters[i].start) || chapters[i].end > next) chapters[i].end = next;
    if (length > 0) chapters[i].end = std::min(chapters[i].end, length);
  }
  // Of two chapters with the same start, the first has been trimmed to nothing and goes here.
  std::erase_if(chapters, [](const Segment& s) { return !(s.end > s.start); });
  return true;
}

}  // namespace quillet::media
