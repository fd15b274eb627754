#pragma once
// Product texts and addresses, read from the branding file beside app.ini so a rebranded
// build changes a data file, not code.
#include <string>

namespace quillet {

inline constexpr char kBrandingFileName[] = "branding.ini";

struct Branding {
  std::string productName = "Quillet";
  std::string productFullName = "Quillet 0.1";
  std::string makerName = "Quillet Software";
  std::string homepageUrl = "https://quillet.example.org/";
  std::string supportMail = "support@quillet.example.org";
  int copyrightYear = 2026;  // the year of the maker's notice in the About box
  // Qt name-filter form: "Label (*.a *.b);;Other (*)".
  std::string videoFileFilter =
      "Video files (*.avi *.mpg *.mpeg *.mp4 *.m4v *.mov *.mkv *.webm *.wmv *.asf *.flv *.3gp "
      "*.ts *.m2ts *.vob *.rm *.rmvb);;All files (*)";
};

// Missing keys keep the built-in values above.
Branding ReadBranding(const std::string& brandingPath);

// The icon library that goes with the maker: "TemoIcons.so" for a maker name beginning with
// "Temo", else "PirexIcons.so".
std::string IconLibraryName(const Branding& branding);

void LoadBranding(const std::string& moduleFolder);
const Branding& CurrentBranding();

}  // namespace quillet
