#pragma once
// The product texts and addresses the windows show; the application fills them from its
// branding file.
#include <string>

namespace quillet::ui {

struct ProductInfo {
  std::string productName = "Quillet";
  std::string productFullName = "Quillet";
  std::string makerName;
  std::string homepageUrl;
  std::string supportMail;
  std::string videoFileFilter = "All files (*)";  // Qt name-filter form
  int copyrightYear = 2026;
};

}  // namespace quillet::ui
