from tool import helper

helper()
