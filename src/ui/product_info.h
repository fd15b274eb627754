// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The product texts and addresses the windows show. The values here are the built-in ones;
// the application reads its branding file over them.
#include <string>

namespace quillet::ui {

struct ProductInfo {
  std::string productName = "Quillet";
  std::string productFullName = "Quillet 0.1";
  std::string makerName = "Quillet Software";
  std::string homepageUrl = "https://quillet.example.org/";
  std::string supportMail = "support@quillet.example.org";
  // Qt name-filter form: "Label (*.a *.b);;Other (*)".
  // The same list as the lossless copy keeps (engine/copy_containers).
  std::string videoFileFilter =
      "Video files (*.avi *.div *.divx *.xvid *.mpeg *.mpg *.dat *.vob *.mod *.tod *.wmv *.asf "
      "*.asx *.mp4 *.m4v *.mov *.qt *.3gp *.3g2 *.flv *.mkv *.webm *.ts *.m2t *.trp *.m2ts *.mts "
      "*.ogg *.ogv *.rm *.rmvb);;All files (*)";
  int copyrightYear = 2026;  // the year of the maker's notice in the About box
};

}  // namespace quillet::ui
