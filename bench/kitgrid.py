#!/usr/bin/env python3
"""kitgrid.py N OUT.json: an N x N junction lattice in the checking kit's network format (tees on
the edges, crosses inside), written as a user's network would be: mains of 6 in of three lengths
and two roughnesses, the rows rising, and spurs at about half of the edge junctions (supplies at
100 psia, deliveries at 94 to 96 psia). The kit's netwrite.py makes the network file from it:
    python3 kitgrid.py 31 GRID31K.json && python3 NETCHECK/netwrite.py GRID31K.json GRID31K.NET
"""
import json
import sys


def lattice(n):
    nodes, branches = [], []
    rise = 6.0 / max(n - 1, 1)
    for r in range(n):
        for c in range(n):
            nodes.append({"id": "J%d_%d" % (r, c), "elevation_ft": round(rise * (r + 0.5 * c), 3),
                          "xy": [c + 1, r + 1]})
    lengths, rough = (400.0, 425.0, 450.0), (0.00085, 0.00015)
    k = 0
    for r in range(n):
        for c in range(n - 1):
            k += 1
            branches.append(main(k, "J%d_%d" % (r, c), "J%d_%d" % (r, c + 1), lengths[(r + c) % 3], rough[k % 2]))
    for r in range(n - 1):
        for c in range(n):
            k += 1
            branches.append(main(k, "J%d_%d" % (r, c), "J%d_%d" % (r + 1, c), lengths[(r + 2 * c) % 3], rough[k % 2]))
    return nodes, branches, k


def main(k, a, b, length, roughness):
    return {"id": k, "from": a, "to": b,
            "components": [{"type": "pipe", "length_ft": length, "diameter_in": 6.065, "roughness_ft": roughness}]}


def edge_junctions(n):
    """The edge junctions clockwise from the top left, each once."""
    ring = [(0, c) for c in range(n)] + [(r, n - 1) for r in range(1, n)]
    ring += [(n - 1, c) for c in range(n - 2, -1, -1)] + [(r, 0) for r in range(n - 2, 0, -1)]
    return ring


def spurs(n, nodes, branches, k):
    edge = edge_junctions(n)
    # Every corner and then evenly along each side: 14 a side (56 spurs) on the 31 x 31 lattice.
    per_side = max(1, round((n - 1) * 14 / 30))
    places = [side * (n - 1) + (i * (n - 1)) // per_side for side in range(4) for i in range(per_side)]
    pressures = (100.0, 95.0, 94.0, 96.0)
    for s, place in enumerate(places):
        r, c = edge[place]
        jid = "J%d_%d" % (r, c)
        eid = "E%d" % s
        x, y = c + 1, r + 1
        if r == 0: y = 0
        elif r == n - 1: y = n + 1
        elif c == 0: x = 0
        else: x = n + 1
        z = next(nd["elevation_ft"] for nd in nodes if nd["id"] == jid)
        nodes.append({"id": eid, "elevation_ft": z, "xy": [x, y], "pressure_psia": pressures[s % 4]})
        k += 1
        pipe = main(k, eid, jid, 120.0, 0.00015) if s % 4 == 0 else main(k, jid, eid, 120.0, 0.00015)
        branches.append(pipe)


def write(n, path):
    nodes, branches, k = lattice(n)
    spurs(n, nodes, branches, k)
    case = {"name": "grid_%dx%d" % (n, n), "temperature_F": 65.0,
            "description": "%d x %d junction lattice (tees on the edges, crosses inside), spurs on the edges "
                           "(supplies at 100 psia, deliveries at 94-96 psia)" % (n, n),
            "nodes": nodes, "branches": branches}
    with open(path, "w") as f:
        json.dump(case, f, indent=1)


if __name__ == "__main__":
    write(int(sys.argv[1]), sys.argv[2])
