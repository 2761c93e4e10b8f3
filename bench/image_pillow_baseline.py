"""Times Pillow on the files the image benchmark wrote: the same six
operations, each the best of several single runs (five for PNG encoding,
ten for the rest, as the benchmark times its own), printed as
"<name> <ms>"."""
import io
import sys
import time

from PIL import Image


def best_ms(operation, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        operation()
        best = min(best, time.perf_counter() - start)
    return best * 1000.0


def decode(path):
    image = Image.open(path)
    image.load()
    return image


def main():
    png_path, jpeg_path, width, height, quality = sys.argv[1:6]
    size = (int(width), int(height))
    image = decode(png_path)
    # JPEG holds no alpha: Pillow saves only a three-channel image.
    opaque = image.convert("RGB")
    rows = [
        ("decode_png", lambda: decode(png_path), 10),
        ("resize_best", lambda: image.resize(size, Image.LANCZOS), 10),
        ("resize_good", lambda: image.resize(size, Image.BILINEAR), 10),
        ("to_png", lambda: image.save(io.BytesIO(), "PNG", compress_level=6), 5),
        ("decode_jpeg", lambda: decode(jpeg_path), 10),
        ("to_jpeg",
         lambda: opaque.save(io.BytesIO(), "JPEG", quality=int(quality)), 10),
    ]
    for name, operation, runs in rows:
        print(name, "%.3f" % best_ms(operation, runs), flush=True)


if __name__ == "__main__":
    main()
