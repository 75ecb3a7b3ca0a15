<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'">
<title>Portfolio</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.4em; font-weight: 600; }
table { border-collapse: collapse; min-width: 24em; }
th, td { padding: 0.3em 0.8em; border-bottom: 1px solid #ddd; text-align: right; }
th:first-child, td:first-child { text-align: left; }
th { background: #f2f2f2; }
tr.index td { font-style: italic; color: #555; }
td.loss { color: #b00020; }
</style>
</head>
<body>
<h1 id="title"></h1>
<table id="securities"><thead><tr></tr></thead><tbody></tbody></table>
<script>
/*REPLACE WITH DYNAMIC CODE*/

(function () {
    var headings = { symbol: "Symbol", coName: "Name", notes: "Notes", shares: "Shares", cost: "Cost",
                     atrisk: "At Risk", val: "Value", gainLoss: "Gain/Loss", gainLossPercent: "Gain/Loss %",
                     quote: "Quote", c1: "Change", p2: "% Change" };
    // Every text goes in through textContent: nothing a security holds becomes markup.
    document.title = pageTitle;
    document.getElementById("title").textContent = pageTitle;
    var head = document.querySelector("#securities thead tr");
    displayParams.forEach(function (column) {
        var th = document.createElement("th");
        th.textContent = headings[column] || column;
        head.appendChild(th);
    });
    var body = document.querySelector("#securities tbody");
    stocks.forEach(function (stock) {
        var row = document.createElement("tr");
        if (stock.isIndex == 1 || stock.type == 6)
            row.className = "index";
        displayParams.forEach(function (column) {
            var td = document.createElement("td");
            var value = stock[column];
            td.textContent = value === undefined ? "" : String(value);
            if ((column == "gainLoss" || column == "c1") && String(value).charAt(0) == "-")
                td.className = "loss";
            row.appendChild(td);
        });
        body.appendChild(row);
    });
})();
</script>
</body>
</html>
