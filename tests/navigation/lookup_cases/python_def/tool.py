import os

Limit = 5
limit = 10

def check(value):
    return value < limit

check(limit)
