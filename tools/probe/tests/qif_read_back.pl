#!/usr/bin/perl
# Reads a QIF file with Debian's Finance::QIF, a reader that is not ours,
# and prints each record it finds as one JSON object per line.
# Run as: qif_read_back.pl FILE
use strict;
use warnings;
use Finance::QIF;
use JSON::PP;

my $file = shift or die "usage: $0 FILE\n";
my $qif = Finance::QIF->new(file => $file, autodetect => 0, record_separator => "\n");
my $json = JSON::PP->new->canonical->utf8;
while (my $record = $qif->next) {
    print $json->encode($record), "\n";
}
