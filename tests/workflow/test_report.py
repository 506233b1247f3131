"""The grid page drawn from a grid.tsv of a real small grid run: every
point checked against the table's own counts, pooled here independently.

    python3 -m unittest discover -s tests/workflow
"""
import csv
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
from collections import defaultdict
from html.parser import HTMLParser

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "workflow", "scripts")
sys.path.insert(0, SCRIPTS)
import report  # noqa: E402
import report_svg  # noqa: E402

FIXTURE = os.path.join(HERE, "data", "grid-small.tsv")
OKABE_ITO = {"#000000", "#E69F00", "#56B4E9", "#009E73", "#0072B2", "#D55E00",
             "#CC79A7", "#F0E442"}


class Panels(HTMLParser):
    """The page's panels: per <svg class="panel">, its series, each with
    its points, whiskers and joining lines, and its threshold marks."""

    def __init__(self):
        super().__init__()
        self.panels, self.panel, self.series = [], None, None
        self.losses, self.scripts, self.links = [], 0, []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        cls = a.get("class", "").split()
        if tag == "script":
            self.scripts += 1
        for name in ("src", "href"):
            if name in a:
                self.links.append(a[name])
        if tag == "svg" and "panel" in cls:
            self.panel = {"id": a["id"], "count": int(a["data-series-count"]),
                          "series": {}, "marks": []}
            self.panels.append(self.panel)
        elif self.panel is None:
            if tag == "g" and "loss" in cls:
                self.losses.append(a)
            return
        if tag == "g" and "series" in cls:
            self.series = {"points": [], "intervals": [], "joins": []}
            self.panel["series"][a["data-series"]] = self.series
        elif "point" in cls:
            self.series["points"].append(dict(a, tag=tag, hollow="hollow" in cls))
        elif "interval" in cls:
            self.series["intervals"].append(a)
        elif "join" in cls:
            self.series["joins"].append(a)
        elif "threshold" in cls:
            self.panel["marks"].append(float(a["data-at"]))

    def handle_endtag(self, tag):
        if tag == "svg":
            self.panel = None


def read_rows(path=FIXTURE):
    with open(path, newline="") as handle:
        return list(csv.DictReader(handle, delimiter="\t"))


def render(rows):
    html = report.page(report.Grid([dict(r) for r in rows]), "grid.tsv")
    parser = Panels()
    parser.feed(html)
    return html, parser


def expected_counts(rows):
    """(scope, panel title, series, bin) -> (k, n), pooled the plain way:
    sensitivity tp of tp + fn, species fp of fp + tn."""
    rows = [dict(r, pcr="iterations" if r.get("pcr_model", "iterations") == "iterations"
                 else f"cycles:{r['pcr_cycles']}:{r['polymerase']}") for r in rows]
    axes = [a for a in report.PANEL_AXES if len({r[a] for r in rows}) > 1]
    sums = defaultdict(lambda: [0, 0])
    for r in rows:
        title = ", ".join(l for l in (report.axis_label(a, r[a]) for a in axes) if l) or "all cells"
        name = r["detector"] + ("" if r["seq_profile"] == "." else " " + r["seq_profile"])
        if r["scope"] == "species":
            k, n = int(r["fp"]), int(r["fp"]) + int(r["tn"])
        else:
            k, n = int(r["tp"]), int(r["tp"]) + int(r["fn"])
        key = (r["scope"], title, name, r["bin"])
        sums[key][0] += k
        sums[key][1] += n
    return sums


def with_detectors(rows, count):
    """The fixture's dereplicated detector lines copied under `count`
    names: more series than a panel may hold."""
    base = [r for r in rows if r["detector"] == "uchime_denovo"]
    return [dict(r, detector=f"tool{i}") for i in range(count) for r in base]


def as_tube(rows, cycles, polymerase):
    """The fixture's lines as the cycle engine's cells: no window, no share."""
    return [dict(r, pcr_model="cycles", pcr_cycles=str(cycles), polymerase=polymerase,
                 divlo=".", divhi=".", chimera_share=".") for r in rows]


class WilsonTest(unittest.TestCase):
    def test_known_intervals(self):
        for k, n, low, high in [(0, 10, 0.0, 0.2775), (5, 10, 0.2366, 0.7634),
                                (10, 10, 0.7225, 1.0), (1, 1, 0.2065, 1.0),
                                (830, 973, 0.8297, 0.8740)]:
            with self.subTest(k=k, n=n):
                got = report_svg.wilson(k, n)
                self.assertAlmostEqual(got[0], low, places=3)
                self.assertAlmostEqual(got[1], high, places=3)
        self.assertIsNone(report_svg.wilson(0, 0))

    def test_covers_ninety_five_percent(self):
        # Exact coverage under the binomial, averaged over p: near 95% for
        # the Wilson interval; a 90% z or a plain Wald interval falls out.
        for n in (20, 60, 200):
            with self.subTest(n=n):
                total = 0.0
                grid = [i / 100 for i in range(5, 96)]
                for p in grid:
                    for k in range(n + 1):
                        low, high = report_svg.wilson(k, n)
                        if low <= p <= high:
                            total += math.comb(n, k) * p ** k * (1 - p) ** (n - k)
                self.assertGreater(total / len(grid), 0.935)
                self.assertLess(total / len(grid), 0.965)


class GridPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = read_rows()
        cls.html, cls.page = render(cls.rows)

    def test_every_panel_at_most_eight_series(self):
        for detectors in (0, 12):
            rows = self.rows + with_detectors(self.rows, detectors)
            _, page = render(rows)
            with self.subTest(extra_detectors=detectors):
                self.assertTrue(page.panels)
                for panel in page.panels:
                    self.assertLessEqual(len(panel["series"]), 8, panel["id"])
                    self.assertEqual(len(panel["series"]), panel["count"])
                drawn = {s for p in page.panels if p["id"].startswith("identity-")
                         for s in p["series"]}
                self.assertTrue({f"tool{i}" for i in range(detectors)} <= drawn)

    def test_every_rate_has_its_interval_and_counts(self):
        # The fixture alone, and beside two tubes of the cycle engine, each
        # a panel of its own.
        with_tubes = self.rows + as_tube(self.rows, 30, "taq") + as_tube(self.rows, 25, "q5")
        html, page = render(with_tubes)
        self.assertEqual(len(page.panels), 3 * len(self.page.panels))
        self.assertIn("25 cycles q5", html)
        for rows, html, page in ((self.rows, self.html, self.page), (with_tubes, html, page)):
            with self.subTest(rows=len(rows)):
                self.check_rates(rows, html, page)

    def check_rates(self, rows, html, page):
        expected = expected_counts(rows)
        titles = {}
        for match in re.finditer(r'<svg class="panel" id="([^"]+)".*?font-weight="bold">([^<]+)<',
                                 html, re.S):
            titles[match.group(1)] = match.group(2).replace("&amp;", "&")
        points = 0
        for panel in page.panels:
            scope = panel["id"].split("-")[0]
            for name, series in panel["series"].items():
                whiskers = {i["data-bin"] for i in series["intervals"]}
                for point in series["points"]:
                    points += 1
                    k, n = int(point["data-k"]), int(point["data-n"])
                    with self.subTest(panel=panel["id"], series=name, bin=point["data-bin"]):
                        self.assertIn(point["data-bin"], whiskers)
                        self.assertEqual((k, n), tuple(expected[(scope, titles[panel["id"]],
                                                                 name, point["data-bin"])]))
                        low, high = report_svg.wilson(k, n)
                        self.assertAlmostEqual(float(point["data-low"]), low, places=4)
                        self.assertAlmostEqual(float(point["data-high"]), high, places=4)
                        self.assertEqual(len(series["intervals"]), len(series["points"]))
        # Every non-empty bin of every drawn scope is a point, no more.
        drawn_scopes = {"identity", "skew", "species"}
        self.assertEqual(points, sum(1 for (scope, *_), (_, n) in expected.items()
                                     if scope in drawn_scopes and n > 0))

    def test_few_are_hollow_unjoined_and_empty_bins_empty(self):
        few = joined = 0
        for panel in self.page.panels:
            for name, series in panel["series"].items():
                ends = {(j[x], j[y]) for j in series["joins"] for x, y in
                        (("x1", "y1"), ("x2", "y2"))}
                for point in series["points"]:
                    n = int(point["data-n"])
                    centre = centre_of(point)
                    with self.subTest(panel=panel["id"], series=name, bin=point["data-bin"]):
                        self.assertGreater(n, 0)
                        self.assertEqual(point["hollow"], n < 10)
                        if n < 10:
                            few += 1
                            self.assertNotIn(centre, ends)
                # A join for each pair of neighbouring bins both of 10 or more.
                bins = [p["data-bin"] for p in series["points"] if int(p["data-n"]) >= 10]
                order = report.BINS + report.SKEW_BINS + report.ORIGINS
                pairs = sum(1 for a, b in zip(bins, bins[1:])
                            if order.index(b) - order.index(a) == 1)
                self.assertEqual(len(series["joins"]), pairs, (panel["id"], name))
                joined += pairs
        self.assertGreater(few, 0, "the fixture should hold bins of fewer than 10")
        self.assertGreater(joined, 0)

    def test_a_series_looks_the_same_on_every_panel(self):
        # Up to eight series in the grid, each its own colour; past eight,
        # colour and marker together still tell a panel's series apart.
        series = len({report.series_name(r) for r in self.rows})
        for extra in (8 - series, 12):
            _, page = render(self.rows + with_detectors(self.rows, extra))
            looks = defaultdict(set)
            for panel in page.panels:
                seen = set()
                for name, drawn in panel["series"].items():
                    for point in drawn["points"]:
                        shape = (point["tag"], len(point.get("points", "").split()))
                        looks[name].add((point["stroke"], shape))
                        self.assertIn(point["stroke"], OKABE_ITO)
                    if drawn["points"]:
                        look = min(looks[name])
                        seen.add(look if extra == 12 else look[0])
                drawn = sum(1 for s in panel["series"].values() if s["points"])
                self.assertEqual(len(seen), drawn, (extra, panel["id"]))
            for name, kinds in looks.items():
                self.assertEqual(len(kinds), 1, name)
            self.assertEqual(len({min(k) for k in looks.values()}), len(looks))

    def test_skew_panels_mark_the_thresholds(self):
        skew = [p for p in self.page.panels if p["id"].startswith("skew-")]
        self.assertTrue(skew)
        # Bins <1, 1-2, 2-4, 4-8, 8-16, >=16: 1.5 is log2(1.5) into 1-2.
        for panel in skew:
            self.assertEqual(sorted(round(m, 3) for m in panel["marks"]),
                             [round(1 + math.log2(1.5), 3), 2.0, 5.0])

    def test_model_lines_get_their_panels_when_present(self):
        self.assertFalse(any(p["id"].startswith("model-") for p in self.page.panels))
        model = [dict(r, scope="model", bin=b) for r in self.rows
                 if r["scope"] == "all" and r["seq_profile"] == "." for b in report.MODEL_BINS]
        _, page = render(self.rows + model)
        panels = [p for p in page.panels if p["id"].startswith("model-")]
        self.assertTrue(panels)
        bins = {pt["data-bin"] for p in panels for s in p["series"].values() for pt in s["points"]}
        self.assertEqual(bins, set(report.MODEL_BINS))

    def test_a_loss_bar_per_pipeline_cell(self):
        cells = [r for r in self.rows if r["scope"] == "all" and r["lost_chimeras"] != "NA"]
        self.assertTrue(cells)
        self.assertEqual(len(self.page.losses), len(cells))
        self.assertEqual(sorted(int(b["data-lost"]) for b in self.page.losses),
                         sorted(int(r["lost_chimeras"]) for r in cells))
        self.assertEqual(sorted(int(b["data-species-lost"]) for b in self.page.losses),
                         sorted(int(r["lost_species"]) for r in cells))

    def test_self_contained_with_tables(self):
        self.assertEqual(self.page.scripts, 0)
        self.assertEqual(self.page.links, [])
        for scope in ("identity", "skew", "species"):
            self.assertIn(f'<table class="rates" data-scope="{scope}">', self.html)


def centre_of(point):
    if point["tag"] == "circle":
        return (point["cx"], point["cy"])
    xy = [tuple(map(float, p.split(","))) for p in point["points"].split()]
    return None if not xy else ("%.1f" % (sum(x for x, _ in xy) / len(xy)),
                                "%.1f" % (sum(y for _, y in xy) / len(xy)))


class CommandTest(unittest.TestCase):
    """The script as the workflow runs it."""

    def run_report(self, source, target):
        return subprocess.run([sys.executable, os.path.join(SCRIPTS, "report.py"), source, target],
                              capture_output=True, text=True)

    def test_writes_the_page_and_refuses_bad_input(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "grid.html")
            done = self.run_report(FIXTURE, out)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out) as page:
                self.assertTrue(page.read().rstrip().endswith("</html>"))
            broken = os.path.join(tmp, "broken.tsv")
            with open(broken, "w") as handle:
                handle.write("primers\tdetector\nV4\tx\n")
            for source in (os.path.join(tmp, "missing.tsv"), broken):
                with self.subTest(source=source):
                    target = os.path.join(tmp, "new.html")
                    done = self.run_report(source, target)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)
                    self.assertIn(source, done.stderr)
                    self.assertEqual(sorted(os.listdir(tmp)),
                                     sorted(["grid.html", "broken.tsv"]))


if __name__ == "__main__":
    unittest.main()
