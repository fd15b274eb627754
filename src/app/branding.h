// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Product texts and addresses, read from the branding file beside app.ini so a rebranded
// build changes a data file, not code.
#include <string>

#include "ui/product_info.h"

namespace quillet {

inline constexpr char kBrandingFileName[] = "branding.ini";

// The windows' product texts are the branding values.
using Branding = ui::ProductInfo;

// Missing keys keep the built-in values of ProductInfo.
Branding ReadBranding(const std::string& brandingPath);

// The icon library that goes with the maker: "TemoIcons.so" for a maker name beginning with
// "Temo", else "PirexIcons.so".
std::string IconLibraryName(const Branding& branding);

void LoadBranding(const std::string& moduleFolder);
const Branding& CurrentBranding();

}  // namespace quillet
