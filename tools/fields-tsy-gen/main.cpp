// fields-tsy-gen: writes the column-type file "fields.tsy" from the layout
// tables, to the path given or to standard output.
//
// The file ships beside the program; the build's target update-fields-tsy
// rewrites the copy kept with the samples after a layout table changed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "exporter/layouts/ColumnTypeFile.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: fields-tsy-gen [output file]\n";
        return 2;
    }
    const std::string text = tessaly::layouts::ColumnTypeFileText();
    if (argc == 1) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "fields-tsy-gen: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "fields-tsy-gen: cannot replace " << path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
