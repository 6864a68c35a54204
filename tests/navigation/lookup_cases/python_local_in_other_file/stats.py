def describe(values):
    summary = {"count": len(values)}
    if values:
        summary["mean"] = sum(values) / len(values)
    return summary
