// The floor of a mode of menu2asm: reads a file whole and writes the same bytes to another, as
// a program that does nothing but read its input and write its output. Timed as a whole process
// beside menu2asm on the same menu file.
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copyfloor INPUT OUTPUT\n");
        return 2;
    }
    std::FILE *input = std::fopen(argv[1], "rb");
    if (!input) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> bytes(size_t(1) << 20);
    size_t size = 0;
    for (;;) {
        size += std::fread(bytes.data() + size, 1, bytes.size() - size, input);
        if (size < bytes.size())
            break;
        bytes.resize(bytes.size() * 2);
    }
    std::fclose(input);
    std::FILE *output = std::fopen(argv[2], "wb");
    if (!output || std::fwrite(bytes.data(), 1, size, output) != size || std::fclose(output) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
