/* The libvips peer of the drop benchmark, in one resident process: each drop makes a
 * thumbnail of FILE that fits WIDTH × HEIGHT (libvips shrinks JPEGs on load) and writes it
 * to OUT as JPEG at quality 75; prints the milliseconds of each drop, one a line. A size of
 * 0 × 0 keeps the size: FILE is read sequentially and written as it is, which is what
 * `vips copy FILE OUT` does.
 *
 *   uzhimchik-peer-vips WIDTH HEIGHT DROPS OUT FILE */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <vips/vips.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT DROPS OUT FILE\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0]))
        vips_error_exit(NULL);
    /* Each drop reads the file anew, as a drop does: no operation is served from the cache. */
    vips_cache_set_max(0);
    const int width = atoi(argv[1]), height = atoi(argv[2]), drops = atoi(argv[3]);
    for (int i = 0; i < drops; ++i) {
        const double start = Now();
        VipsImage* thumbnail = NULL;
        if (width == 0 && height == 0)
            thumbnail = vips_image_new_from_file(argv[5], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
        else if (vips_thumbnail(argv[5], &thumbnail, width, "height", height, "size",
                                VIPS_SIZE_DOWN, NULL))
            thumbnail = NULL;
        if (!thumbnail || vips_jpegsave(thumbnail, argv[4], "Q", 75, NULL))
            vips_error_exit(NULL);
        g_object_unref(thumbnail);
        printf("%.2f\n", Now() - start);
        fflush(stdout);
    }
    vips_shutdown();
    return 0;
}
