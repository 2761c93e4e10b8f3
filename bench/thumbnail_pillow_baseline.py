"""Times Pillow making the thumbnail the thumbnail benchmark makes: the
PNG decoded and scaled so that its larger side is the given size, the best
of several single runs, printed as "thumbnail <ms>"."""
import sys
import time

from PIL import Image


def thumbnail(path, size):
    image = Image.open(path)
    image.load()
    scale = size / max(image.size)
    target = (max(1, round(image.size[0] * scale)),
              max(1, round(image.size[1] * scale)))
    return image.resize(target, Image.BILINEAR)


def main():
    path, size, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        thumbnail(path, size)
        best = min(best, time.perf_counter() - start)
    print("thumbnail", "%.3f" % (best * 1000.0), flush=True)


if __name__ == "__main__":
    main()
