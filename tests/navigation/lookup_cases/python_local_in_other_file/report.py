from stats import describe


def summary(rows):
    amounts = [float(row["amount"]) for row in rows]
    return "{count} sales".format(**describe(amounts))
