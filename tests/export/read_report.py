"""Reads a 查新报告 page back with Python's own HTML parser, sharing nothing
with its writer, and prints what the tests check, one fact a line:

  tag NAME                     every element that may run or fetch something
  attr NAME VALUE              every attribute that names a place (src, href ...)
  style TEXT                   any url( or @import inside a style
  count LABEL<TAB>STANDARDS<TAB>CITATIONS  the counts table, a line each
  fact LABEL<TAB>VALUE         the facts table: the list, the time, the site
  row SECTION<TAB>CELL<TAB>... each body row of the needs, unanswered and all sections
  sign LABEL<TAB>...           the sign-off table's labels, its cells left blank
  text TEXT                    the page's text outside tables, stripped
"""
import sys
from html.parser import HTMLParser

RISKY_TAGS = {"script", "link", "img", "iframe", "object", "embed", "base", "frame",
              "audio", "video", "source", "svg", "form"}
PLACE_ATTRS = {"src", "href", "srcset", "action", "data", "poster", "background", "xlink:href"}


class Report(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.facts = []
        self.section = None
        self.table_class = None
        self.row = None
        self.cell = None
        self.in_style = False
        self.counts = []
        self.in_thead = False

    def handle_starttag(self, tag, attrs):
        if tag in RISKY_TAGS:
            self.facts.append("tag " + tag)
        for name, value in attrs:
            if name in PLACE_ATTRS:
                self.facts.append("attr %s %s" % (name, value))
            if name == "style" and value and ("url(" in value or "@import" in value):
                self.facts.append("style " + value)
        attrs = dict(attrs)
        if tag == "meta" and attrs.get("http-equiv", "").lower() == "refresh":
            self.facts.append("tag meta_refresh")
        if tag == "style":
            self.in_style = True
        elif tag == "section":
            self.section = attrs.get("id")
        elif tag == "table":
            self.table_class = attrs.get("class")
        elif tag == "thead":
            self.in_thead = True
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        elif tag == "section":
            self.section = None
        elif tag == "thead":
            self.in_thead = False
        elif tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row.append((tag, self.cell))
            self.cell = None
        elif tag == "tr" and self.row is not None:
            cells = [c for _, c in self.row]
            if self.table_class == "counts":
                if not self.in_thead:
                    self.counts.append("count " + "\t".join(cells))
            elif self.table_class == "sign":
                labels = [c for t, c in self.row if t == "th"]
                blanks = [c for t, c in self.row if t == "td"]
                self.facts.append("sign %s" % "\t".join(labels))
                if any(b.strip() for b in blanks):
                    self.facts.append("sign_filled")
            elif self.table_class == "facts" and len(cells) == 2:
                self.facts.append("fact %s\t%s" % (cells[0], cells[1]))
            elif self.section and not self.in_thead:
                self.facts.append("row %s\t%s" % (self.section, "\t".join(cells)))
            self.row = None
        elif tag == "table":
            self.table_class = None

    def handle_data(self, data):
        if self.in_style:
            if "url(" in data or "@import" in data:
                self.facts.append("style " + data)
            return
        if self.cell is not None:
            self.cell += data
        elif data.strip():
            self.facts.append("text " + data.strip())


def main():
    report = Report()
    with open(sys.argv[1], encoding="utf-8") as page:
        report.feed(page.read())
    report.close()
    for count in report.counts:
        print(count)
    for fact in report.facts:
        print(fact.replace("\n", "\\n"))


main()
