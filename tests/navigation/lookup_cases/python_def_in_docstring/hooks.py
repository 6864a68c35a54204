"""Hooks run before each request.

A hook is a function that takes the request and returns nothing; register
one with add_hook():

    def log_request(request):
        print(request.method, request.path)

    add_hook(log_request)

log_request below is registered by default.
"""
import logging

_hooks = []


def add_hook(fn):
    _hooks.append(fn)


def log_request(request):
    logging.getLogger(__name__).info("%s %s", request.method, request.path)


add_hook(log_request)
