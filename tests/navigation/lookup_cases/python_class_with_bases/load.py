import json

from decoder import JSONDecodeError


def load(path):
    with open(path) as f:
        try:
            return json.load(f)
        except JSONDecodeError as exc:
            raise SystemExit(f"{path}: {exc}")
