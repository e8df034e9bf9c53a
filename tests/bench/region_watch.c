/* Watches rectangles of an X screen and prints, each time one of them
 * changes, the microseconds since START_US and the rectangle's name; each
 * changed picture is saved as OUTDIR/NAME-SECONDS.ppm for a look. It reads
 * the screen every 50 ms, one quiet client.
 *
 *   region_watch START_US SECONDS OUTDIR NAME:X,Y,W,H...
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Arguments past the eighth well-formed region are ignored. */
enum { maxRegions = 8 };

/* A rectangle in root-window coordinates, plus the hash of the last picture seen there. */
struct region {
    char name[32];
    int x, y, w, h;
    unsigned long hash;
};

static long long now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* Writes a binary PPM, taking red, green and blue from bits 16–23, 8–15 and 0–7 of each pixel
   value. If the file cannot be opened, it saves nothing. */
static void save(const char *path, XImage *image, int w, int h)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "P6 %d %d 255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            fputc((int)(p >> 16) & 255, f);
            fputc((int)(p >> 8) & 255, f);
            fputc((int)p & 255, f);
        }
    fclose(f);
}

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const long long start = atoll(argv[1]);
    const double seconds = atof(argv[2]);
    const char *out = argv[3];
    struct region regions[maxRegions];
    int count = 0;
    for (int i = 4; i < argc && count < maxRegions; ++i) {
        struct region *r = &regions[count];
        /* The name is at most 31 characters, read up to the colon, for example "clock:0,0,200,40".
           An argument without all five fields is skipped and not counted. */
        if (sscanf(argv[i], "%31[^:]:%d,%d,%d,%d", r->name, &r->x, &r->y, &r->w, &r->h) == 5) {
            /* A zero starting hash is not what the first picture normally hashes to, so each
               region's first reading is printed and saved. */
            r->hash = 0;
            ++count;
        }
    }
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    /* Time runs from START_US, not from this program's start; a START_US already SECONDS in the
       past means no reading at all. */
    while (now_us() - start < (long long)(seconds * 1e6)) {
        for (int i = 0; i < count; ++i) {
            struct region *r = &regions[i];
            XImage *image = XGetImage(display, root, r->x, r->y, (unsigned)r->w, (unsigned)r->h, AllPlanes, ZPixmap);
            if (!image)
                continue;
            /* FNV-1a over the pixel values: each one is XORed in, then the hash is multiplied by
               the prime. */
            unsigned long hash = 1469598103934665603UL;
            for (int y = 0; y < r->h; ++y)
                for (int x = 0; x < r->w; ++x)
                    hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211UL;
            if (hash != r->hash) {
                r->hash = hash;
                const double at = (double)(now_us() - start) / 1e6;
                char path[600];
                /* A change 2.5 s after START_US in region "clock" is saved as
                   OUTDIR/clock-002.500.ppm; the zero padding makes names sort by time. */
                snprintf(path, sizeof path, "%s/%s-%07.3f.ppm", out, r->name, at);
                save(path, image, r->w, r->h);
                printf("%.3f %s\n", at, r->name);
                fflush(stdout);
            }
            XDestroyImage(image);
        }
        /* The pause comes after each full sweep, so one period is 50 ms plus the time of the
           reads. */
        usleep(50000);
    }
    XCloseDisplay(display);
    return 0;
}
