/* The peer of `korvex lzf`: a minimal liblzf program. `lzf_plain c|d IN OUT` reads IN at its size,
 * compresses or decompresses it in one call into one buffer, and writes OUT once. Decompression
 * starts with four times the stream and doubles (decoding again) while that is too small. */
#include <errno.h>
#include <lzf.h>
#include <stdio.h>
#include <stdlib.h>

static void fail(const char* what) {
    perror(what);
    exit(2);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: lzf_plain c|d IN OUT\n");
        return 2;
    }
    FILE* in = fopen(argv[2], "rb");
    if (!in || fseek(in, 0, SEEK_END) != 0) fail(argv[2]);
    const long size = ftell(in);
    rewind(in);
    unsigned char* data = malloc((size_t)size);
    if (!data || fread(data, 1, (size_t)size, in) != (size_t)size) fail("read");
    fclose(in);

    size_t room = argv[1][0] == 'c' ? (size_t)size + (size_t)size / 16 + 64 : 4 * (size_t)size;
    unsigned char* out = malloc(room);
    unsigned int n;
    if (argv[1][0] == 'c') {
        n = lzf_compress(data, (unsigned int)size, out, (unsigned int)room);
    } else {
        while ((n = lzf_decompress(data, (unsigned int)size, out, (unsigned int)room)) == 0 && errno == E2BIG) {
            room *= 2;
            free(out);
            out = malloc(room);
        }
    }
    if (n == 0) fail("lzf");
    FILE* o = fopen(argv[3], "wb");
    if (!o || fwrite(out, 1, n, o) != n || fclose(o) != 0) fail(argv[3]);
    return 0;
}
