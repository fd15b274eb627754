// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/branding.h"

#include "platform/ini_document.h"

namespace quillet {
namespace {

// Reads the product texts from one ini section over the defaults of a fresh Branding. LoadBranding
// puts the result in a function-local static that CurrentBranding exposes, so until then readers
// get the defaults.
constexpr char kSection[] = "branding";
constexpr std::size_t kValueBytes = 1024;

Branding& ProcessBranding() {
  static Branding branding;
  return branding;
}

}  // namespace

Branding ReadBranding(const std::string& brandingPath) {
  platform::IniDocument ini;
  ini.LoadFile(brandingPath);
  Branding branding;
  auto read = [&](const char* key, std::string& value) {
    // The value already held is passed as the fallback for its own key.
    value = ini.ReadText(kSection, key, value, kValueBytes);
  };
  read("ProductName", branding.productName);
  read("ProductFullName", branding.productFullName);
  read("MakerName", branding.makerName);
  read("HomepageUrl", branding.homepageUrl);
  read("SupportMail", branding.supportMail);
  read("VideoFileFilter", branding.videoFileFilter);
  branding.copyrightYear = ini.ReadInt(kSection, "CopyrightYear", branding.copyrightYear);
  return branding;
}

std::string IconLibraryName(const Branding& branding) {
  // Case counts, and a name shorter than four characters simply compares unequal: "temo" and "Tem"
  // both get PirexIcons.so.
  return branding.makerName.compare(0, 4, "Temo") == 0 ? "TemoIcons.so" : "PirexIcons.so";
}

void LoadBranding(const std::string& moduleFolder) {
  ProcessBranding() = ReadBranding(moduleFolder + kBrandingFileName);
}

const Branding& CurrentBranding() { return ProcessBranding(); }

}  // namespace quillet
