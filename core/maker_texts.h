// The maker's lines that the main menu shows and the certificates print at their foot.
#pragma once

// The maker's web address: none is published, so the lines stay empty until one is.
inline constexpr const char* kMakerWebAddress = "";
