# The line item's display keys: withdrawal and deposit, shares, foreign
# amount and rate, security, account and category names, picture and colour.
