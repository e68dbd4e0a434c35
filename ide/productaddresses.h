// The product's own web addresses: its home page, its support forum and the
// maker's redirect service, through which pages that move keep one address
// in the IDE. Settings of the product, not of the user.
#pragma once

namespace ProductAddresses {
inline constexpr char homePage[] = "https://www.zorvan-ide.example/";
inline constexpr char supportForum[] = "https://forum.zorvan-ide.example/";
inline constexpr char redirectService[] = "https://www.zorvan-ide.example/redirect.php";
} // namespace ProductAddresses
