// Writes the game's icon for the desktop: convoy_icon_tool DIR ID writes DIR/scalable/ID.svg
// and DIR/<n>x<n>/ID.png for each size of the hicolor theme that the install ships.
// convoy_icon_tool --web DIR writes the web app's icons, DIR/icon-<n>.png.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/window/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: convoy_icon_tool DIR ID | convoy_icon_tool --web DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::string(argv[1]) == "--web") {
        const fs::path dir = argv[2];
        fs::create_directories(dir, ec);
        for (const int size : {192, 512}) {
            const fs::path file = dir / ("icon-" + std::to_string(size) + ".png");
            if (!convoy::write_png(file.string(), convoy::draw_app_icon(size))) {
                std::cerr << "convoy_icon_tool: cannot write " << file.string() << "\n";
                return 1;
            }
        }
        return 0;
    }
    const fs::path dir = argv[1];
    const std::string id = argv[2];
    fs::create_directories(dir / "scalable", ec);
    std::ofstream svg(dir / "scalable" / (id + ".svg"));
    svg << convoy::app_icon_svg();
    if (!svg) {
        std::cerr << "convoy_icon_tool: cannot write " << (dir / "scalable").string() << "\n";
        return 1;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const fs::path sized = dir / (std::to_string(size) + "x" + std::to_string(size));
        fs::create_directories(sized, ec);
        const fs::path file = sized / (id + ".png");
        if (!convoy::write_png(file.string(), convoy::draw_app_icon(size))) {
            std::cerr << "convoy_icon_tool: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}
