#include "FrameMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace artgen {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Point
{
    double x = 0, y = 0;
};

struct Box
{
    double x0, y0, x1, y1;
};

double cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }

// What a draw of the rectangle can show, on a grid of half pixels: every
// point within one pixel of a visible pixel's centre, where linear filtering
// still reads it, inside the rectangle. Pixels just outside the rectangle
// count too: filtering at its edge reads them.
class Coverage
{
public:
    Coverage(const Canvas& page, const TrimBox& rect) : _rect(rect), _columns(2 * rect.w), _rows(2 * rect.h)
    {
        _cells.assign(static_cast<size_t>(_columns) * _rows, false);
        cairo_surface_flush(page.surface());
        const unsigned char* data = cairo_image_surface_get_data(page.surface());
        const int stride = cairo_image_surface_get_stride(page.surface());
        const int x0 = std::max(0, rect.x - 1), x1 = std::min(page.width() - 1, rect.x + rect.w);
        const int y0 = std::max(0, rect.y - 1), y1 = std::min(page.height() - 1, rect.y + rect.h);
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = x0; x <= x1; ++x) {
                if ((row[x] >> 24) == 0) continue;
                // Pixel x spans [x, x + 1]; filtering reads it over
                // [x - 0.5, x + 1.5]: four half cells from 2 (x - rx) - 1.
                const int u0 = std::max(0, 2 * (x - rect.x) - 1), u1 = std::min(_columns - 1, 2 * (x - rect.x) + 2);
                const int v0 = std::max(0, 2 * (y - rect.y) - 1), v1 = std::min(_rows - 1, 2 * (y - rect.y) + 2);
                for (int v = v0; v <= v1; ++v)
                    for (int u = u0; u <= u1; ++u) _cells[static_cast<size_t>(v) * _columns + u] = true;
            }
        }
        collectEdge();
    }

    bool empty() const { return _covered == 0; }
    // Whether the point (page pixels) lies in a covered cell.
    bool covers(const Point& p) const
    {
        const int u = static_cast<int>(std::floor((p.x - _rect.x) * 2)), v = static_cast<int>(std::floor((p.y - _rect.y) * 2));
        // On a cell's corner or side, any cell touching it counts.
        for (int dv = -1; dv <= 0; ++dv)
            for (int du = -1; du <= 0; ++du) {
                const bool onU = du == 0 || (p.x - _rect.x) * 2 == u, onV = dv == 0 || (p.y - _rect.y) * 2 == v;
                if (onU && onV && covered(u + du, v + dv)) return true;
            }
        return false;
    }
    double area() const { return _covered * 0.25; }
    const std::vector<Point>& edgePoints() const { return _edgePoints; }
    const std::vector<Box>& edgeCells() const { return _edgeCells; }
    Point centroid() const { return _centroid; }

private:
    bool covered(int u, int v) const
    {
        return u >= 0 && v >= 0 && u < _columns && v < _rows && _cells[static_cast<size_t>(v) * _columns + u];
    }

    // The covered cells with an uncovered side, and their corners: the
    // extreme points of the region in any direction are among these.
    void collectEdge()
    {
        std::map<std::pair<int, int>, bool> corners;
        double sx = 0, sy = 0;
        for (int v = 0; v < _rows; ++v) {
            for (int u = 0; u < _columns; ++u) {
                if (!covered(u, v)) continue;
                ++_covered;
                sx += u + 0.5;
                sy += v + 0.5;
                if (covered(u - 1, v) && covered(u + 1, v) && covered(u, v - 1) && covered(u, v + 1)) continue;
                _edgeCells.push_back({_rect.x + u * 0.5, _rect.y + v * 0.5, _rect.x + (u + 1) * 0.5,
                                      _rect.y + (v + 1) * 0.5});
                for (int dv = 0; dv <= 1; ++dv)
                    for (int du = 0; du <= 1; ++du) corners[{u + du, v + dv}] = true;
            }
        }
        for (const auto& [corner, unused] : corners)
            _edgePoints.push_back({_rect.x + corner.first * 0.5, _rect.y + corner.second * 0.5});
        if (_covered > 0) _centroid = {_rect.x + sx / _covered * 0.5, _rect.y + sy / _covered * 0.5};
    }

    TrimBox _rect;
    int _columns, _rows;
    std::vector<bool> _cells;
    long _covered = 0;
    std::vector<Point> _edgePoints;
    std::vector<Box> _edgeCells;
    Point _centroid;
};

// Where a ray from `c` along `d` runs through the cells: the nearest and
// farthest distances (infinity and 0 when it meets none).
std::pair<double, double> rayReach(const std::vector<Box>& cells, const Point& c, const Point& d)
{
    double nearest = kInfinity, farthest = 0;
    for (const Box& b : cells) {
        double t0 = 0, t1 = kInfinity;
        const double lo[2] = {b.x0 - c.x, b.y0 - c.y}, hi[2] = {b.x1 - c.x, b.y1 - c.y}, dir[2] = {d.x, d.y};
        bool hit = true;
        for (int axis = 0; axis < 2 && hit; ++axis) {
            if (std::abs(dir[axis]) < 1e-12) {
                hit = lo[axis] <= 0 && hi[axis] >= 0;
                continue;
            }
            double a = lo[axis] / dir[axis], z = hi[axis] / dir[axis];
            if (a > z) std::swap(a, z);
            t0 = std::max(t0, a);
            t1 = std::min(t1, z);
            hit = t0 <= t1;
        }
        if (!hit) continue;
        nearest = std::min(nearest, t0);
        farthest = std::max(farthest, t1);
    }
    return {nearest, farthest};
}

// A point of a wedge in the basis of its two rays: p = a u_k + b u_k+1.
struct WedgePoint
{
    double a, b;
};

// Cuts a convex polygon to the rectangle.
std::vector<Point> clipToBox(std::vector<Point> polygon, const Box& box)
{
    auto clip = [&polygon](auto inside, auto meet) {
        std::vector<Point> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point& p = polygon[i];
            const Point& q = polygon[(i + 1) % polygon.size()];
            const bool pin = inside(p), qin = inside(q);
            if (pin) out.push_back(p);
            if (pin != qin) out.push_back(meet(p, q));
        }
        polygon.swap(out);
    };
    // The ends taken in one order, so that two pieces sharing an edge cut
    // it at the very same point.
    auto ordered = [](Point p, Point q) {
        if (std::make_pair(q.x, q.y) < std::make_pair(p.x, p.y)) std::swap(p, q);
        return std::make_pair(p, q);
    };
    auto atX = [ordered](double x) {
        return [x, ordered](const Point& a, const Point& b) {
            const auto [p, q] = ordered(a, b);
            return Point{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
        };
    };
    auto atY = [ordered](double y) {
        return [y, ordered](const Point& a, const Point& b) {
            const auto [p, q] = ordered(a, b);
            return Point{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y};
        };
    };
    clip([&](const Point& p) { return p.x >= box.x0; }, atX(box.x0));
    clip([&](const Point& p) { return p.x <= box.x1; }, atX(box.x1));
    clip([&](const Point& p) { return p.y >= box.y0; }, atY(box.y0));
    clip([&](const Point& p) { return p.y <= box.y1; }, atY(box.y1));
    return polygon;
}

double twiceArea(const Point& a, const Point& b, const Point& c)
{
    return cross({b.x - a.x, b.y - a.y}, {c.x - a.x, c.y - a.y});
}

// How far a triangle is from a fat one: a software rasteriser walks the
// blocks of its box, so a sliver costs as much as its box.
double sliverness(const Point& a, const Point& b, const Point& c)
{
    const double w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    const double h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    return std::max(0.0, w * h - std::abs(twiceArea(a, b, c)));
}

// Builds a mesh from polygons, sharing equal points.
class MeshBuilder
{
public:
    // A simple polygon, counter-clockwise or clockwise, cut into triangles
    // by clipping ears, the fattest first.
    void addPolygon(std::vector<Point> polygon)
    {
        removeRepeats(polygon);
        if (polygon.size() < 3) return;
        double orientation = 0;
        for (size_t i = 0; i < polygon.size(); ++i)
            orientation += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
        if (orientation < 0) std::reverse(polygon.begin(), polygon.end());
        while (polygon.size() > 3) {
            size_t best = polygon.size();
            double bestScore = kInfinity;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const Point& a = polygon[(i + polygon.size() - 1) % polygon.size()];
                const Point& b = polygon[i];
                const Point& c = polygon[(i + 1) % polygon.size()];
                const double area = twiceArea(a, b, c);
                if (area < 0) continue; // reflex
                bool holdsAnother = false;
                for (size_t j = 0; j < polygon.size() && !holdsAnother; ++j) {
                    const Point& p = polygon[j];
                    if (&p == &a || &p == &b || &p == &c) continue;
                    if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y))
                        continue;
                    holdsAnother = twiceArea(a, b, p) >= 0 && twiceArea(b, c, p) >= 0 && twiceArea(c, a, p) >= 0;
                }
                if (holdsAnother) continue;
                const double score = area <= 1e-9 ? -1 : sliverness(a, b, c) / area;
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            if (best == polygon.size()) return; // not simple after all: leave it
            const size_t before = (best + polygon.size() - 1) % polygon.size(), after = (best + 1) % polygon.size();
            addTriangle(polygon[before], polygon[best], polygon[after]);
            polygon.erase(polygon.begin() + static_cast<long>(best));
        }
        addTriangle(polygon[0], polygon[1], polygon[2]);
    }

    void addConvex(const std::vector<Point>& polygon) { addPolygon(polygon); }

    FrameMesh take() { return std::move(_mesh); }
    double sliverArea() const { return _sliver; }

private:
    static void removeRepeats(std::vector<Point>& polygon)
    {
        std::vector<Point> kept;
        for (const Point& p : polygon)
            if (kept.empty() || p.x != kept.back().x || p.y != kept.back().y) kept.push_back(p);
        while (kept.size() > 1 && kept.front().x == kept.back().x && kept.front().y == kept.back().y) kept.pop_back();
        polygon.swap(kept);
    }

    void addTriangle(const Point& a, const Point& b, const Point& c)
    {
        if (std::abs(twiceArea(a, b, c)) < 1e-9) return; // nothing to fill
        _mesh.triangles.insert(_mesh.triangles.end(), {index(a), index(b), index(c)});
        _sliver += sliverness(a, b, c);
    }

    int index(const Point& p)
    {
        const auto [at, added] = _indices.try_emplace({p.x, p.y}, static_cast<int>(_indices.size()));
        if (added) _mesh.points.insert(_mesh.points.end(), {p.x, p.y});
        return at->second;
    }

    std::map<std::pair<double, double>, int> _indices;
    FrameMesh _mesh;
    double _sliver = 0;
};

// Radii, one a ray, that keep every point of each wedge inside the outline
// between its two rays (or, for an inner outline, outside it). The
// constraints are linear in the inverse radii: a point p = a u_k + b u_k+1
// lies within the chord of radii r_k, r_k+1 when a / r_k + b / r_k+1 <= 1.
// Each inverse radius is pushed as far as its two wedges let it, in turns,
// from an outline that holds everything.
std::vector<double> solveOutline(const std::vector<std::vector<WedgePoint>>& wedges, const std::vector<double>& rayLimit,
                                 bool inner, const std::vector<double>* outer)
{
    const size_t n = wedges.size();
    // Inverse radii: outer ones grow from a start that holds every point;
    // inner ones shrink from one that leaves every point outside.
    constexpr double kSmallest = 0.25; // pixels: a radius of nothing
    double start = inner ? 0 : 1 / kSmallest;
    for (size_t k = 0; k < n; ++k) {
        if (rayLimit[k] > 0 && std::isfinite(rayLimit[k]))
            start = inner ? std::max(start, 1 / rayLimit[k]) : std::min(start, 1 / rayLimit[k]);
        for (const WedgePoint& p : wedges[k])
            if (p.a + p.b > 1e-12) start = inner ? std::max(start, 1 / (p.a + p.b)) : std::min(start, 1 / (p.a + p.b));
    }
    if (inner && outer)
        for (double r : *outer) start = std::max(start, 1 / r);
    // An outline starts far out (inner: far in), so that the rays reaching
    // least come in first: a star's points then go out as far as its valleys
    // need, rather than its valleys staying out where the points stopped.
    std::vector<double> x(n, inner ? start * 4 : start / 4);
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return inner ? rayLimit[a] > rayLimit[b] : rayLimit[a] < rayLimit[b];
    });
    for (int sweep = 0; sweep < 48; ++sweep) {
        bool moved = false;
        for (size_t step = 0; step < n; ++step) {
            const size_t k = order[sweep % 2 ? n - 1 - step : step];
            const size_t before = (k + n - 1) % n, after = (k + 1) % n;
            double bound = inner ? 0 : 1 / kSmallest;
            if (rayLimit[k] > 0 && std::isfinite(rayLimit[k]))
                bound = inner ? std::max(bound, 1 / rayLimit[k]) : std::min(bound, 1 / rayLimit[k]);
            if (inner && outer) bound = std::max(bound, 1 / (*outer)[k]);
            for (const WedgePoint& p : wedges[before]) {
                if (p.b <= 1e-12) continue;
                const double limit = (1 - p.a * x[before]) / p.b;
                bound = inner ? std::max(bound, limit) : std::min(bound, limit);
            }
            for (const WedgePoint& p : wedges[k]) {
                if (p.a <= 1e-12) continue;
                const double limit = (1 - p.b * x[after]) / p.a;
                bound = inner ? std::max(bound, limit) : std::min(bound, limit);
            }
            if (std::abs(bound - x[k]) > 1e-12 * std::max(1.0, x[k])) moved = true;
            x[k] = bound;
        }
        if (!moved) break;
    }
    std::vector<double> radii(n);
    for (size_t k = 0; k < n; ++k) radii[k] = x[k] > 0 ? 1 / x[k] : kInfinity;
    return radii;
}

// The corners of the convex hull of a wedge's points: a linear function
// takes its largest and smallest value over the points at one of them.
std::vector<WedgePoint> hullOf(std::vector<WedgePoint> points)
{
    if (points.size() <= 3) return points;
    std::sort(points.begin(), points.end(),
              [](const WedgePoint& p, const WedgePoint& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; });
    auto turn = [](const WedgePoint& o, const WedgePoint& p, const WedgePoint& q) {
        return (p.a - o.a) * (q.b - o.b) - (p.b - o.b) * (q.a - o.a);
    };
    std::vector<WedgePoint> hull(2 * points.size());
    size_t n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (n >= 2 && turn(hull[n - 2], hull[n - 1], points[i]) <= 0) --n;
        hull[n++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && turn(hull[n - 2], hull[n - 1], points[i]) <= 0) --n;
        hull[n++] = points[i];
    }
    hull.resize(n - 1);
    return hull;
}

// The frame seen from one centre: its edge points by angle, and how far
// rays from the centre run through it (kept by angle, as the cuts share
// many rays).
class PolarView
{
public:
    PolarView(const Coverage& coverage, const Point& centre)
        : _coverage(coverage), _centre(centre), _centreCovered(coverage.covers(centre))
    {
        for (const Point& p : coverage.edgePoints()) {
            const Point q{p.x - centre.x, p.y - centre.y};
            if (std::abs(q.x) < 1e-12 && std::abs(q.y) < 1e-12) continue;
            double angle = std::atan2(q.y, q.x);
            if (angle < 0) angle += 2 * M_PI;
            _points.push_back({angle, q});
        }
        std::sort(_points.begin(), _points.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    }

    const Point& centre() const { return _centre; }
    bool centreCovered() const { return _centreCovered; }
    const std::vector<std::pair<double, Point>>& points() const { return _points; }

    std::pair<double, double> reach(double angle)
    {
        const auto found = _reach.find(angle);
        if (found != _reach.end()) return found->second;
        const auto value = rayReach(_coverage.edgeCells(), _centre, {std::cos(angle), std::sin(angle)});
        _reach.emplace(angle, value);
        return value;
    }

private:
    const Coverage& _coverage;
    Point _centre;
    bool _centreCovered;
    std::vector<std::pair<double, Point>> _points;
    std::map<double, std::pair<double, double>> _reach;
};

// One way to cut the frame: a number of rays from the view's centre, their
// turn, and whether the outline has a hole.
FrameMesh polarMesh(PolarView& view, const Box& rect, int rays, double phase, bool ring)
{
    if (ring && view.centreCovered()) return {};
    const double step = 2 * M_PI / rays;
    std::vector<Point> directions(rays);
    std::vector<double> angles(rays);
    for (int k = 0; k < rays; ++k) {
        angles[k] = phase + k * step;
        directions[k] = {std::cos(angles[k]), std::sin(angles[k])};
    }
    const double sinStep = std::sin(step);

    std::vector<std::vector<WedgePoint>> wedges(rays);
    for (const auto& [angle, q] : view.points()) {
        double turn = angle - phase;
        turn -= 2 * M_PI * std::floor(turn / (2 * M_PI));
        const int k = std::min(rays - 1, static_cast<int>(turn / step));
        const Point& u = directions[k];
        const Point& w = directions[(k + 1) % rays];
        wedges[k].push_back({std::max(0.0, cross(q, w) / sinStep), std::max(0.0, cross(u, q) / sinStep)});
    }
    for (auto& wedge : wedges) wedge = hullOf(std::move(wedge));
    std::vector<double> nearest(rays), farthest(rays);
    for (int k = 0; k < rays; ++k) {
        std::tie(nearest[k], farthest[k]) = view.reach(angles[k]);
        // A ring needs a hole every way round.
        if (ring && nearest[k] <= 1e-9) return {};
    }

    const std::vector<double> outer = solveOutline(wedges, farthest, false, nullptr);
    std::vector<double> inner;
    if (ring) {
        inner = solveOutline(wedges, nearest, true, &outer);
        for (int k = 0; k < rays; ++k)
            if (!(inner[k] > 0.5) || inner[k] > outer[k]) return {};
    }

    const Point& c = view.centre();
    auto at = [&](const std::vector<double>& radii, int k) {
        const Point& d = directions[k % rays];
        return Point{c.x + d.x * radii[k % rays], c.y + d.y * radii[k % rays]};
    };
    MeshBuilder builder;
    if (ring) {
        for (int k = 0; k < rays; ++k) {
            // A wedge holding nothing is left out. Convex: both outlines are
            // seen whole from the centre.
            if (!wedges[k].empty())
                builder.addConvex(clipToBox({at(inner, k), at(outer, k), at(outer, k + 1), at(inner, k + 1)}, rect));
        }
    } else {
        // Each run of wedges holding something is one outline around the
        // centre (the whole way round when none is empty), cut to the frame.
        int first = 0;
        while (first < rays && !wedges[first].empty()) ++first;
        const bool whole = first == rays;
        for (int start = whole ? 0 : first, done = 0; done < rays;) {
            while (done < rays && wedges[start % rays].empty()) {
                ++start;
                ++done;
            }
            if (done >= rays) break;
            std::vector<Point> outline;
            if (!whole) outline.push_back(c);
            int k = start;
            outline.push_back(at(outer, k));
            while (done < rays && !wedges[k % rays].empty()) {
                outline.push_back(at(outer, k + 1));
                ++k;
                ++done;
            }
            if (whole) outline.pop_back(); // back where it began
            start = k;
            builder.addPolygon(clipToBox(outline, rect));
        }
    }
    const double slivers = builder.sliverArea();
    FrameMesh mesh = builder.take();
    mesh.slivers = slivers;
    return mesh;
}

// The part of the convex polygon on the inner side of the line from `a` to
// `b` (the side where a positive triangle with that edge lies).
std::vector<Point> clipToHalfPlane(const std::vector<Point>& polygon, const Point& a, const Point& b)
{
    const Point d{b.x - a.x, b.y - a.y};
    auto side = [&](const Point& p) { return cross(d, {p.x - a.x, p.y - a.y}); };
    std::vector<Point> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % polygon.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    return out;
}

double polygonArea(const std::vector<Point>& polygon)
{
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) twice += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return std::abs(twice) / 2;
}

struct Triangle
{
    Point a, b, c;

    double area() const { return twiceArea(a, b, c) / 2; }
    Box box() const
    {
        return {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                std::max({a.y, b.y, c.y})};
    }
};

std::vector<Triangle> trianglesOf(const FrameMesh& mesh)
{
    std::vector<Triangle> triangles;
    auto at = [&](int index) { return Point{mesh.points[2 * index], mesh.points[2 * index + 1]}; };
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
        triangles.push_back({at(mesh.triangles[i]), at(mesh.triangles[i + 1]), at(mesh.triangles[i + 2])});
    return triangles;
}

// The area two triangles of positive turn share.
double sharedArea(const Triangle& s, const Triangle& t)
{
    const Box p = s.box(), q = t.box();
    if (p.x1 <= q.x0 || q.x1 <= p.x0 || p.y1 <= q.y0 || q.y1 <= p.y0) return 0;
    std::vector<Point> polygon{s.a, s.b, s.c};
    polygon = clipToHalfPlane(polygon, t.a, t.b);
    polygon = clipToHalfPlane(polygon, t.b, t.c);
    polygon = clipToHalfPlane(polygon, t.c, t.a);
    return polygon.size() < 3 ? 0 : polygonArea(polygon);
}

// Whether `q` lies on the segment from `a` to `b`, strictly between its ends.
bool liesWithin(const Point& q, const Point& a, const Point& b)
{
    const Point d{b.x - a.x, b.y - a.y};
    const double length2 = d.x * d.x + d.y * d.y;
    if (length2 == 0) return false;
    if (std::abs(cross(d, {q.x - a.x, q.y - a.y})) > 1e-9 * std::sqrt(length2)) return false;
    const double t = ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / length2;
    return t > 1e-12 && t < 1 - 1e-12;
}

// The mesh with its points on whole pixels, as the sheet format reads them,
// each moved off the mesh's outline outwards (a point of the outline goes to
// the nearest whole point that lies outside, or on, every outline edge
// through it; an inner point to the nearest whole point), staying in `rect`.
// A point that lies on another piece's edge (where two pieces of a cut meet
// along a line) stays on that edge when the edge runs along a row or a
// column. Empty when the result would not hold every point of the mesh, or
// would fold over itself (two triangles over one pixel blend it twice): the
// rectangle, or another cut, then serves.
FrameMesh roundedOutwards(const FrameMesh& mesh, const Box& rect)
{
    const int count = static_cast<int>(mesh.points.size() / 2);
    auto at = [&](int index) { return Point{mesh.points[2 * index], mesh.points[2 * index + 1]}; };
    // Triangles turn positively (the builder makes them so): the inside of
    // each lies left of its edges. An edge is inside the mesh where another
    // triangle's edge runs back along the whole of it.
    std::vector<std::pair<int, int>> edges;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) edges.emplace_back(mesh.triangles[i + k], mesh.triangles[i + (k + 1) % 3]);
    auto onEdge = [&](int point, const std::pair<int, int>& edge) {
        return point == edge.first || point == edge.second || liesWithin(at(point), at(edge.first), at(edge.second));
    };
    auto runsBackAlong = [&](const std::pair<int, int>& edge, const std::pair<int, int>& other) {
        const Point d{at(edge.second).x - at(edge.first).x, at(edge.second).y - at(edge.first).y};
        const Point e{at(other.second).x - at(other.first).x, at(other.second).y - at(other.first).y};
        return d.x * e.x + d.y * e.y < 0 && onEdge(edge.first, other) && onEdge(edge.second, other);
    };
    std::vector<std::vector<Point>> outward(count);
    for (const auto& edge : edges) {
        bool inside = false;
        for (const auto& other : edges) inside = inside || runsBackAlong(edge, other);
        if (inside) continue;
        const Point d{at(edge.second).x - at(edge.first).x, at(edge.second).y - at(edge.first).y};
        outward[edge.first].push_back({d.y, -d.x});
        outward[edge.second].push_back({d.y, -d.x});
    }

    FrameMesh rounded;
    rounded.points.resize(mesh.points.size());
    for (int k = 0; k < count; ++k) {
        const Point p = at(k);
        double bestDistance = kInfinity;
        for (double y = std::floor(p.y) - 2; y <= std::ceil(p.y) + 2; ++y) {
            for (double x = std::floor(p.x) - 2; x <= std::ceil(p.x) + 2; ++x) {
                if (x < rect.x0 || x > rect.x1 || y < rect.y0 || y > rect.y1) continue;
                bool outside = true;
                for (const Point& n : outward[k]) outside = outside && (x - p.x) * n.x + (y - p.y) * n.y >= 0;
                const double distance = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
                if (outside && distance < bestDistance) {
                    bestDistance = distance;
                    rounded.points[2 * k] = x;
                    rounded.points[2 * k + 1] = y;
                }
            }
        }
        if (bestDistance == kInfinity) return {};
    }
    // A point on another piece's edge along a row or column keeps to it.
    for (int k = 0; k < count; ++k) {
        for (const auto& [a, b] : edges) {
            if (a == k || b == k || !liesWithin(at(k), at(a), at(b))) continue;
            if (std::abs(at(a).y - at(b).y) < 1e-9 && rounded.points[2 * a + 1] == rounded.points[2 * b + 1])
                rounded.points[2 * k + 1] = rounded.points[2 * a + 1];
            if (std::abs(at(a).x - at(b).x) < 1e-9 && rounded.points[2 * a] == rounded.points[2 * b])
                rounded.points[2 * k] = rounded.points[2 * a];
            break;
        }
    }
    // Triangles that rounding flattened cover nothing and go.
    const std::vector<Triangle> before = trianglesOf(mesh);
    std::vector<Triangle> after;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        const Triangle t{{rounded.points[2 * a], rounded.points[2 * a + 1]},
                         {rounded.points[2 * b], rounded.points[2 * b + 1]},
                         {rounded.points[2 * c], rounded.points[2 * c + 1]}};
        const double area = t.area();
        if (area < 0) return {}; // turned over
        if (area == 0) continue;
        rounded.triangles.insert(rounded.triangles.end(), {a, b, c});
        rounded.slivers += sliverness(t.a, t.b, t.c);
        after.push_back(t);
    }
    for (size_t i = 0; i < after.size(); ++i)
        for (size_t j = i + 1; j < after.size(); ++j)
            if (sharedArea(after[i], after[j]) > 1e-9) return {};
    for (const Triangle& t : before) {
        double held = 0;
        for (const Triangle& u : after) held += sharedArea(t, u);
        if (held < t.area() * (1 - 1e-9) - 1e-9) return {};
    }
    return rounded;
}

// What drawing costs, in pixels of `scale` times the frame's: its area, a
// triangle's own work, and the blocks a sliver's box wastes.
double cost(double area, double triangles, double slivers, double scale)
{
    return scale * scale * (area + kSliverCost * slivers) + kTriangleCostPixels * triangles;
}

double cost(const FrameMesh& mesh, double scale)
{
    return cost(mesh.area(), static_cast<double>(mesh.triangles.size() / 3), mesh.slivers, scale);
}

} // namespace

double FrameMesh::area() const
{
    double total = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Point a{points[2 * triangles[i]], points[2 * triangles[i] + 1]};
        const Point b{points[2 * triangles[i + 1]], points[2 * triangles[i + 1] + 1]};
        const Point d{points[2 * triangles[i + 2]], points[2 * triangles[i + 2] + 1]};
        total += std::abs(cross({b.x - a.x, b.y - a.y}, {d.x - a.x, d.y - a.y})) / 2;
    }
    return total;
}

FrameMesh tightMesh(const Canvas& page, const TrimBox& rect, double scale)
{
    const Coverage coverage(page, rect);
    // Two right triangles: each fills half its box.
    const double rectangleCost = cost(double(rect.w) * rect.h, 2, 0, scale);
    // Nothing shows, or everything: the rectangle is as good as it gets.
    if (coverage.empty() || cost(coverage.area(), 4, 0, scale) >= rectangleCost) return {};

    const Box box{double(rect.x), double(rect.y), double(rect.x + rect.w), double(rect.y + rect.h)};
    const Point centres[2] = {{rect.x + rect.w / 2.0, rect.y + rect.h / 2.0}, coverage.centroid()};
    // Turns of the rays tried within one step between them: a star's
    // points must fall on rays for its outline to follow them.
    constexpr int kTurns = 12;
    std::vector<std::pair<double, FrameMesh>> candidates;
    for (const Point& c : centres) {
        PolarView view(coverage, c);
        for (int rays : {8, 12, 16, 24}) {
            for (int turn = 0; turn < kTurns; ++turn) {
                for (bool ring : {false, true}) {
                    FrameMesh mesh = polarMesh(view, box, rays, 2 * M_PI / rays * turn / kTurns, ring);
                    if (mesh.empty()) continue;
                    const double candidate = cost(mesh, scale);
                    if (candidate < rectangleCost) candidates.emplace_back(candidate, std::move(mesh));
                }
            }
        }
    }
    // The cheapest cut that still pays once its points are whole pixels.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    for (const auto& [unused, mesh] : candidates) {
        FrameMesh rounded = roundedOutwards(mesh, box);
        if (!rounded.empty() && cost(rounded, scale) < rectangleCost) return rounded;
    }
    return {};
}

} // namespace artgen
