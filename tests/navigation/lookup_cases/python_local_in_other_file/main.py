import csv

from report import summary

rows = list(csv.DictReader(open("sales.csv")))
print(summary(rows))
