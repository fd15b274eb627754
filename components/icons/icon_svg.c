// SPDX-License-Identifier: GPL-3.0-or-later
/* The icon library: SVG images for the main window's buttons, handed out by numeric id.
 * Built twice with two palettes; the window picks one by the maker's name. The images are
 * written out on first use and kept for the run. */
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(__GNUC__)
// Keeps QuilletIconSvg visible to a loader even when the library is built with hidden visibility
// by default; the drawing helpers are static and stay internal.
#define QUILLET_EXPORT __attribute__((visibility("default")))
#else
#define QUILLET_EXPORT
#endif

// Turns an icon id into SVG text held in a static table with one row per id. QuilletIconSvg checks
// the id and, when the row is still empty, has Build write the picture into it; later calls return
// the same text. Build chooses the canvas size and the drawing function, and everything drawn is
// appended through Add, which tracks the length and stops at the row's end. Later shapes cover
// earlier ones, so the order of the Add calls is part of each picture. Colours come from kPalette,
// which is fixed when the library is built.
enum { kFirstId = 500, kLastId = 521, kBufferSize = 6144 };

// Holds "#rrggbb" and its terminator, exactly 8 characters. Being a struct, it can be returned by
// value, so two Shade results can stand in one Add call without sharing storage.
typedef struct {
  char hex[8];
} Color;

/* One library's colours: a light and a dark end for every role. */
typedef struct {
  // Both tables below fill these fields by position, so a field added or moved here needs the same
  // change in each of them.
  const char* folderLight; const char* folderDark;
  const char* accentLight; const char* accentDark;
  const char* goLight; const char* goDark;
  const char* stopLight; const char* stopDark;
  const char* steelLight; const char* steelDark;
  const char* roofLight; const char* roofDark;
  const char* gearLight; const char* gearDark;
  const char* infoLight; const char* infoDark;
  const char* ink;
} Palette;

#ifdef QUILLET_ICONS_WARM
// Each string must be '#' and six hex digits, because Shade skips the first character and reads
// the rest as one number.
static const Palette kPalette = {
  "#ffd27a", "#f09a1a", "#b58cff", "#6a3fd6", "#6fe0a8", "#1f9e68",
  "#ff8a7a", "#d2344a", "#f2f4f8", "#9aa3b5", "#ff9f6b", "#e0522a",
  "#b9a8d8", "#6f5a9a", "#5fd6d0", "#1b8f98", "#3a2f55",
};
#else
static const Palette kPalette = {
  "#ffd66b", "#f2a516", "#6cb8ff", "#2463d6", "#6ddc7c", "#23a045",
  "#ff7a62", "#d93a24", "#f4f7fa", "#9eabb9", "#ff8d5c", "#db4a22",
  "#a9bbcf", "#56708c", "#5cc8ff", "#1a7fc9", "#243447",
};
#endif

// Text is borrowed and must have room for kBufferSize bytes; length counts the characters written
// so far, without the terminator, and is where the next Add begins.
typedef struct {
  char* text;
  size_t length;
} Buffer;

static void Add(Buffer* b, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The size passed is the room left, terminator included, so the text always ends inside the row.
  // The result is the length the whole piece needed, which may be more than was written.
  const int n = vsnprintf(b->text + b->length, kBufferSize - b->length, format, args);
  va_end(args);
  if (n > 0) b->length += (size_t)n;
  // With 6100 characters present and 100 more to add, 43 fit and length becomes 6200, which is
  // pulled back to 6143. From then on the room is one byte, so further calls write nothing but the
  // terminator.
  if (b->length >= kBufferSize) b->length = kBufferSize - 1;
}

/* Blends a colour towards white (t > 0) or black (t < 0). */
static Color Shade(const char* hex, double t) {
  // With t between -1 and 1 each channel stays within 0 to 255 and prints as two digits. For
  // example "#6cb8ff" at 0.18 gives "#86c5ff": 108 + 147 * 0.18 rounds to 134, 184 + 71 * 0.18
  // rounds to 197, and 255 stays.
  Color out;
  unsigned long rgb = strtoul(hex + 1, NULL, 16);
  int channel[3] = {(int)(rgb >> 16) & 255, (int)(rgb >> 8) & 255, (int)rgb & 255};
  for (int i = 0; i < 3; ++i) {
    const double c = channel[i];
    channel[i] = (int)lround(t >= 0 ? c + (255.0 - c) * t : c * (1.0 + t));
  }
  snprintf(out.hex, sizeof out.hex, "#%02x%02x%02x", channel[0], channel[1], channel[2]);
  return out;
}

/* A vertical gradient; hover forms are lifted towards white so they read as lit. */
static void Gradient(Buffer* b, const char* id, const char* light, const char* dark, int hover) {
  // The dark end is lifted less, 0.108 against 0.18, so a lit shape keeps its contrast. The caller
  // must have a defs element open, and the id must be unique within the image because fills refer
  // to it by name.
  const double lift = hover ? 0.18 : 0.0;
  Add(b,
      "<linearGradient id=\"%s\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>"
      "</linearGradient>",
      id, Shade(light, lift).hex, Shade(dark, lift * 0.6).hex);
}

static void Begin(Buffer* b, int size) {
  Add(b, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" width=\"%d\" "
         "height=\"%d\">", size, size, size, size);
}

/* Toolbar images stand on a soft shadow; hover adds a faint halo behind them. */
static void Ground(Buffer* b, int hover) {
  // Both gradients are defined even when there is no hover; an unreferenced one draws nothing.
  Add(b, "<defs><radialGradient id=\"halo\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">"
         "<stop offset=\"0\" stop-color=\"%s\" stop-opacity=\"0.6\"/>"
         "<stop offset=\"1\" stop-color=\"%s\" stop-opacity=\"0\"/></radialGradient>"
         "<radialGradient id=\"shadow\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">"
         "<stop offset=\"0\" stop-color=\"#000\" stop-opacity=\"0.28\"/>"
         "<stop offset=\"1\" stop-color=\"#000\" stop-opacity=\"0\"/></radialGradient></defs>",
      kPalette.accentLight, kPalette.accentLight);
  // A radius of 24 around the centre reaches the edges of the 48 unit canvas. It goes first so
  // that the shadow and the figure lie on top of it.
  if (hover) Add(b, "<circle cx=\"24\" cy=\"24\" r=\"24\" fill=\"url(#halo)\"/>");
  Add(b, "<ellipse cx=\"24\" cy=\"43.5\" rx=\"17\" ry=\"3.2\" fill=\"url(#shadow)\"/>");
}

static void Folder(Buffer* b, int hover, int open) {
  Add(b, "<defs>");
  // The same colour at both ends makes the back panel flat at rest; on hover the top is lifted
  // slightly more than the bottom.
  Gradient(b, "fb", kPalette.folderDark, kPalette.folderDark, hover);
  Gradient(b, "ff", kPalette.folderLight, kPalette.folderDark, hover);
  Add(b, "</defs>");
  Add(b, "<path d=\"M4 11.5 Q4 8.5 7 8.5 L17.5 8.5 L21.5 12.5 L41 12.5 Q44 12.5 44 15.5 "
         "L44 38 Q44 41 41 41 L7 41 Q4 41 4 38 Z\" fill=\"url(#fb)\"/>");
  Add(b, "<rect x=\"8.5\" y=\"15\" width=\"31\" height=\"18\" rx=\"1.5\" fill=\"#ffffff\" "
         "opacity=\"0.92\"/>");
  // The open front is a slanted flap that reaches past the back panel on the right, to about x =
  // 47; the closed front keeps to the panel's own width, 4 to 44.
  if (open) {
    Add(b, "<path d=\"M9.5 20 Q10 18.5 11.5 18.5 L45 18.5 Q47.2 18.5 46.6 20.6 L42.6 39 "
           "Q42 41 40 41 L6.5 41 Q4.3 41 4.8 38.9 Z\" fill=\"url(#ff)\"/>");
  } else {
    Add(b, "<path d=\"M4 20.5 Q4 18.5 6 18.5 L42 18.5 Q44 18.5 44 20.5 L44 38 Q44 41 41 41 "
           "L7 41 Q4 41 4 38 Z\" fill=\"url(#ff)\"/>");
  }
  Add(b, "<path d=\"M6 20 L42 20\" stroke=\"#ffffff\" stroke-opacity=\"0.45\" "
         "stroke-width=\"1\"/>");
}

static void Open(Buffer* b, int hover) {
  // Folder writes a complete defs block of its own with the ids fb and ff, so the badge adds a
  // second block with a different id.
  Folder(b, hover, 1);
  Add(b, "<defs>");
  Gradient(b, "ac", kPalette.accentLight, kPalette.accentDark, hover);
  Add(b, "</defs>");
  Add(b, "<circle cx=\"25\" cy=\"30.5\" r=\"7.5\" fill=\"url(#ac)\" stroke=\"#ffffff\" "
         "stroke-width=\"1.2\"/>");
  Add(b, "<path d=\"M22.8 26.6 L29.2 30.5 L22.8 34.4 Z\" fill=\"#ffffff\"/>");
}

static void Split(Buffer* b, int hover) {
  Add(b, "<defs>");
  Gradient(b, "st", kPalette.steelLight, kPalette.steelDark, hover);
  Gradient(b, "gr", kPalette.stopLight, kPalette.stopDark, hover);
  Gradient(b, "fs", "#56657a", "#2a3442", hover);
  Add(b, "</defs>");
  /* A film strip being cut. */
  Add(b, "<g transform=\"rotate(-8 24 24)\"><rect x=\"2\" y=\"15\" width=\"44\" "
         "height=\"13\" rx=\"2\" fill=\"url(#fs)\"/>");
  for (int i = 0; i < 7; ++i) {
    // Holes start at x = 4 and repeat every 6 units; the seventh covers 40 to 43, inside the
    // strip's right edge at 46.
    Add(b, "<rect x=\"%d\" y=\"16.3\" width=\"3\" height=\"2\" rx=\"0.6\" fill=\"#e8edf3\"/>"
           "<rect x=\"%d\" y=\"24.7\" width=\"3\" height=\"2\" rx=\"0.6\" fill=\"#e8edf3\"/>",
        4 + i * 6, 4 + i * 6);
  }
  Add(b, "<path d=\"M24 13 L24 30\" stroke=\"#ffffff\" stroke-width=\"1.2\" "
         "stroke-dasharray=\"2 1.6\"/></g>");
  /* Blades cross at the pivot; each runs on into the opposite handle. */
  Add(b, "<path d=\"M27.6 31 L12.5 4.5 Q11.4 7.8 12.6 11.2 L21.6 31.2 Z\" fill=\"url(#st)\" "
         "stroke=\"%s\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>",
      kPalette.steelDark);
  // The first blade mirrored about x = 24: every x becomes 48 - x, so 27.6 turns into 20.4 and
  // 12.5 into 35.5. A change to one blade needs the same change in the other.
  Add(b, "<path d=\"M20.4 31 L35.5 4.5 Q36.6 7.8 35.4 11.2 L26.4 31.2 Z\" fill=\"url(#st)\" "
         "stroke=\"%s\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>",
      kPalette.steelDark);
  Add(b, "<path d=\"M25.5 30.5 L30 35.5 M22.5 30.5 L18 35.5\" stroke=\"url(#gr)\" "
         "stroke-width=\"4.2\" stroke-linecap=\"round\"/>");
  Add(b, "<circle cx=\"15\" cy=\"38.5\" r=\"5.6\" fill=\"none\" stroke=\"url(#gr)\" "
         "stroke-width=\"3.6\"/><circle cx=\"33\" cy=\"38.5\" r=\"5.6\" fill=\"none\" "
         "stroke=\"url(#gr)\" stroke-width=\"3.6\"/>");
  // The pivot comes last to cover the place where blades and handles meet.
  Add(b, "<circle cx=\"24\" cy=\"29.6\" r=\"2\" fill=\"%s\" stroke=\"#ffffff\" "
         "stroke-width=\"0.8\"/>", kPalette.ink);
}

// Draws the disc shared by Exit, Help and About, centred on (24, 23) with radius 19. Callers add
// their white symbol afterwards, so it lies above the gloss.
static void RoundBadge(Buffer* b, int hover, const char* light, const char* dark) {
  Add(b, "<defs>");
  Gradient(b, "bd", light, dark, hover);
  Add(b, "<linearGradient id=\"gl\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.55\"/>"
         "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/></linearGradient>");
  Add(b, "</defs>");
  // The outline is derived from the unlifted dark colour, so it stays the same on hover. For
  // example "#d93a24" at -0.25 becomes "#a32c1b".
  Add(b, "<circle cx=\"24\" cy=\"23\" r=\"19\" fill=\"url(#bd)\" stroke=\"%s\" "
         "stroke-width=\"1\"/>", Shade(dark, -0.25).hex);
  Add(b, "<ellipse cx=\"24\" cy=\"13.5\" rx=\"13\" ry=\"8\" fill=\"url(#gl)\"/>");
}

static void Exit(Buffer* b, int hover) {
  RoundBadge(b, hover, kPalette.stopLight, kPalette.stopDark);
  // The flags choose the long arc, running down and around from upper left to upper right, which
  // leaves a gap at the top for the vertical bar.
  Add(b, "<path d=\"M17.3 16.2 A10 10 0 1 0 30.7 16.2\" fill=\"none\" stroke=\"#ffffff\" "
         "stroke-width=\"3.6\" stroke-linecap=\"round\"/>");
  Add(b, "<path d=\"M24 11.5 L24 23\" stroke=\"#ffffff\" stroke-width=\"3.6\" "
         "stroke-linecap=\"round\"/>");
}

static void Help(Buffer* b, int hover) {
  RoundBadge(b, hover, kPalette.accentLight, kPalette.accentDark);
  Add(b, "<path d=\"M18.4 17.5 Q18.4 11.5 24 11.5 Q29.6 11.5 29.6 16.8 Q29.6 20.2 26.2 22 "
         "Q24 23.2 24 26 L24 27\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"4\" "
         "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");
  Add(b, "<circle cx=\"24\" cy=\"33.2\" r=\"2.6\" fill=\"#ffffff\"/>");
}

static void About(Buffer* b, int hover) {
  RoundBadge(b, hover, kPalette.infoLight, kPalette.infoDark);
  Add(b, "<circle cx=\"24\" cy=\"13.8\" r=\"2.9\" fill=\"#ffffff\"/>");
  Add(b, "<rect x=\"21.3\" y=\"19\" width=\"5.4\" height=\"16\" rx=\"2.7\" fill=\"#ffffff\"/>");
}

static void Home(Buffer* b, int hover) {
  Add(b, "<defs>");
  Gradient(b, "rf", kPalette.roofLight, kPalette.roofDark, hover);
  Gradient(b, "wl", "#ffffff", "#dfe5ec", hover);
  Gradient(b, "dr", kPalette.accentLight, kPalette.accentDark, hover);
  Add(b, "</defs>");
  // The chimney is drawn before the walls and roof so that the roof hides its lower end; the roof
  // likewise covers the top of the walls.
  Add(b, "<rect x=\"32\" y=\"8\" width=\"5\" height=\"10\" rx=\"0.8\" fill=\"url(#rf)\"/>");
  Add(b, "<path d=\"M10 22 L24 10 L38 22 L38 39 Q38 41 36 41 L12 41 Q10 41 10 39 Z\" "
         "fill=\"url(#wl)\" stroke=\"#9aa6b4\" stroke-width=\"1\"/>");
  Add(b, "<path d=\"M24 5 L45 23 Q46 24.3 44.5 25.2 L43 26 Q42 26.5 41 25.6 L24 11 "
         "L7 25.6 Q6 26.5 5 26 L3.5 25.2 Q2 24.3 3 23 Z\" fill=\"url(#rf)\" "
         "stroke=\"%s\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>",
      Shade(kPalette.roofDark, -0.2).hex);
  Add(b, "<path d=\"M19.5 41 L19.5 30 Q19.5 28 21.5 28 L26.5 28 Q28.5 28 28.5 30 L28.5 41 Z\" "
         "fill=\"url(#dr)\"/><circle cx=\"26.2\" cy=\"35\" r=\"0.9\" fill=\"#ffffff\"/>");
}

static void Settings(Buffer* b, int hover) {
  const double pi = 3.14159265358979323846;
  const int teeth = 8;
  Add(b, "<defs>");
  Gradient(b, "gg", kPalette.gearLight, kPalette.gearDark, hover);
  // The d attribute is left open here; the loop appends the points and the Add after it closes
  // both path and element.
  Add(b, "</defs><path fill-rule=\"evenodd\" fill=\"url(#gg)\" stroke=\"%s\" "
         "stroke-width=\"1\" stroke-linejoin=\"round\" d=\"",
      Shade(kPalette.gearDark, -0.3).hex);
  for (int i = 0; i < teeth; ++i) {
    const double a = i * 2.0 * pi / teeth;
    // Each tooth has four corners, angles in radians from its centre line: root, tip, tip, root.
    // The first tooth starts at 24 + 15 * cos(-0.30), 23 + 15 * sin(-0.30), written as "M38.33
    // 18.57". Teeth are about 0.785 apart and 0.60 wide, and the straight line to the next tooth
    // forms the gap.
    const double offsets[4] = {-0.30, -0.17, 0.17, 0.30};
    const double radii[4] = {15.0, 19.5, 19.5, 15.0};
    for (int k = 0; k < 4; ++k) {
      // Only the very first corner may be a move; a second M would start a new outline and break
      // the gear into pieces.
      Add(b, "%c%.2f %.2f ", (i == 0 && k == 0) ? 'M' : 'L',
          24.0 + radii[k] * cos(a + offsets[k]), 23.0 + radii[k] * sin(a + offsets[k]));
    }
  }
  // Closes the gear and adds a circle of radius 6.5 about its centre. The even-odd rule makes that
  // circle a real hole, whichever way it is traced, so the background shows through.
  Add(b, "Z M24 16.5 A6.5 6.5 0 1 0 24 29.5 A6.5 6.5 0 1 0 24 16.5 Z\"/>");
  Add(b, "<circle cx=\"24\" cy=\"23\" r=\"10.5\" fill=\"none\" stroke=\"#ffffff\" "
         "stroke-opacity=\"0.45\" stroke-width=\"1.2\"/>");
}

/* 16 x 16 player images: bold shapes that stay legible at that size. */
static void PlayerIcon(Buffer* b, int id) {
  Add(b, "<defs>");
  // All four gradients are written for every player image, though each shape uses just one or two.
  // These images have no hover form, hence the zero.
  Gradient(b, "ac", kPalette.accentLight, kPalette.accentDark, 0);
  Gradient(b, "go", kPalette.goLight, kPalette.goDark, 0);
  Gradient(b, "sp", kPalette.stopLight, kPalette.stopDark, 0);
  Gradient(b, "nk", "#6b7a8c", kPalette.ink, 0);
  Add(b, "</defs>");
  switch (id) {
    case 516:
      Add(b, "<rect x=\"3.5\" y=\"2.5\" width=\"3.4\" height=\"11\" rx=\"1\" fill=\"url(#ac)\"/>"
             "<rect x=\"9.1\" y=\"2.5\" width=\"3.4\" height=\"11\" rx=\"1\" fill=\"url(#ac)\"/>");
      break;
    case 517:
      Add(b, "<path d=\"M4.5 2.6 L13.2 8 L4.5 13.4 Z\" fill=\"url(#go)\" stroke=\"%s\" "
             "stroke-width=\"1\" stroke-linejoin=\"round\"/>", Shade(kPalette.goDark, -0.2).hex);
      break;
    case 518:
      Add(b, "<rect x=\"3\" y=\"3\" width=\"10\" height=\"10\" rx=\"1.6\" fill=\"url(#sp)\" "
             "stroke=\"%s\" stroke-width=\"0.8\"/>", Shade(kPalette.stopDark, -0.2).hex);
      break;
    case 519:
      Add(b, "<path d=\"M6 2.5 L3 2.5 L3 13.5 L6 13.5\" fill=\"none\" stroke=\"url(#nk)\" "
             "stroke-width=\"2\" stroke-linejoin=\"round\"/>"
             "<path d=\"M7 4.5 L13 8 L7 11.5 Z\" fill=\"url(#ac)\"/>");
      break;
    case 520:
      // The shapes of 519 mirrored about x = 8, the middle of the canvas.
      Add(b, "<path d=\"M10 2.5 L13 2.5 L13 13.5 L10 13.5\" fill=\"none\" stroke=\"url(#nk)\" "
             "stroke-width=\"2\" stroke-linejoin=\"round\"/>"
             "<path d=\"M9 4.5 L3 8 L9 11.5 Z\" fill=\"url(#ac)\"/>");
      break;
    // Reached by 521, the one id left once QuilletIconSvg has checked the range.
    default:
      Add(b, "<path d=\"M3.5 2.5 L1.5 2.5 L1.5 13.5 L3.5 13.5 M12.5 2.5 L14.5 2.5 L14.5 13.5 "
             "L12.5 13.5\" fill=\"none\" stroke=\"#8a96a6\" stroke-width=\"1.4\"/>"
             "<path d=\"M5 5 L11 11 M11 5 L5 11\" stroke=\"url(#sp)\" stroke-width=\"2.4\" "
             "stroke-linecap=\"round\"/>");
      break;
  }
}

static void Build(Buffer* b, int id) {
  // Ids 500 to 515 come in pairs, the even one plain and the odd one its hover form. From 516 on,
  // each id is a separate image and oddness means nothing.
  const int hover = id < 516 && (id & 1);
  if (id >= 516) {
    Begin(b, 16);
    PlayerIcon(b, id);
  } else {
    Begin(b, 48);
    Ground(b, hover);
    // Integer division brings both forms of a pair to one case: 502 and 503 both give 1, the
    // scissors. The default takes 7, ids 514 and 515, the closed folder.
    switch ((id - kFirstId) / 2) {
      case 0: Open(b, hover); break;
      case 1: Split(b, hover); break;
      case 2: Exit(b, hover); break;
      case 3: Help(b, hover); break;
      case 4: Home(b, hover); break;
      case 5: Settings(b, hover); break;
      case 6: About(b, hover); break;
      default: Folder(b, hover, 0); break;
    }
  }
  Add(b, "</svg>");
}

// Returns NULL for an id outside 500 to 521. Otherwise the text belongs to the library and stays
// valid while it is loaded, so the caller must not free it.
QUILLET_EXPORT const char* QuilletIconSvg(int id) {
  static char images[kLastId - kFirstId + 1][kBufferSize];
  if (id < kFirstId || id > kLastId) return NULL;
  char* text = images[id - kFirstId];
  // Static storage starts zeroed and a finished image starts with '<', so an empty first character
  // means this row has not been built.
  if (text[0] == '\0') {
    Buffer buffer = {text, 0};
    Build(&buffer, id);
  }
  return text;
}
