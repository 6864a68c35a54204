"""Reads the output of wordcount and prints the most frequent words."""
import sys


def read_counts(lines):
    counts = {}
    for line in lines:
        count, _, word = line.strip().partition(" ")
        if word:
            counts[word] = counts.get(word, 0) + int(count)
    return counts


def top(counts, n=10):
    return sorted(counts.items(), key=lambda item: (-item[1], item[0]))[:n]


if __name__ == "__main__":
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    for word, count in top(read_counts(sys.stdin), limit):
        print(f"{count:6d}  {word}")
