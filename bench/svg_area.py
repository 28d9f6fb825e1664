#!/usr/bin/python3
"""Net area of every path of an SVG with svgelements: the first sub-path of a path is its outer
contour, the others are holes. Prints the total in square millimetres for a document whose
user unit is one millimetre."""
import sys

from svgelements import SVG, Path


def polygon_area(points):
    a = 0.0
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        a += x1 * y2 - x2 * y1
    return abs(a) / 2


def subpath_area(sub, steps=64):
    points = []
    for seg in sub:
        if seg.start is None or seg.end is None:
            continue
        n = 1 if type(seg).__name__ in ("Line", "Close", "Move") else steps
        for i in range(n):
            p = seg.point(i / n)
            points.append((p.x, p.y))
    return polygon_area(points) if len(points) > 2 else 0.0


def main(path):
    px_per_mm = 96 / 25.4
    total = 0.0
    for element in SVG.parse(path).elements():
        if not isinstance(element, Path):
            continue
        subs = list(element.as_subpaths())
        areas = [subpath_area(Path(s)) for s in subs]
        if areas:
            total += areas[0] - sum(areas[1:])
    print(total / (px_per_mm * px_per_mm))


if __name__ == "__main__":
    main(sys.argv[1])
