# A run of Chinese has no space to break a line at: groff may break after
# its punctuation (a zero-width break point), and no line runs past the page.
s/\(、\|，\|；\|：\|）\|。\)/\1\\:/g
