// Process entry: the first thread becomes the window thread.
#include <string>

#include "app/app.h"

int main(int argc, char** argv) {
    // The system hands the program its command line as one text after the program name.
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return win_main(line.c_str());
}
