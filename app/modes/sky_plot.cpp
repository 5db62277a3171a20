#include "modes/sky_plot.h"

#include <cmath>
#include <cstdio>

#include "options/time_text.h"
#include "output/svg.h"
#include "tletrack.h"

namespace tletrack::cli {

namespace {
constexpr double kWidth = 1120, kHeight = 810;
constexpr double kCentreX = 400, kCentreY = 420, kRadius = 330;
// Twelve colours apart from each other on a white ground.
constexpr const char* kColours[kMostPlottedPasses] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                      "#ff7f0e", "#17becf", "#8c564b", "#e377c2",
                                                      "#7f7f7f", "#bcbd22", "#393b79", "#637939"};

double PlotX(double azimuth, double elevation) {
  return kCentreX + kRadius * (90.0 - elevation) / 90.0 * std::sin(azimuth * kDegree);
}
double PlotY(double azimuth, double elevation) {
  return kCentreY - kRadius * (90.0 - elevation) / 90.0 * std::cos(azimuth * kDegree);
}

std::string Clock(std::int64_t time, bool local) { return TimeText(time, local).substr(11, 5); }

std::string Ring(double elevation, const char* stroke, const char* extra) {
  return "<circle cx=\"" + SvgNumber(kCentreX) + "\" cy=\"" + SvgNumber(kCentreY) + "\" r=\"" +
         SvgNumber(kRadius * (90.0 - elevation) / 90.0) + "\" fill=\"none\" stroke=\"" + stroke +
         "\"" + extra + "/>";
}

std::string Marker(const std::string& name, const SkyEvent& at, double r, const char* fill,
                   const char* stroke) {
  return "<circle data-marker=\"" + XmlEscaped(name) + "\" cx=\"" +
         SvgNumber(PlotX(at.azimuth, at.elevation)) + "\" cy=\"" +
         SvgNumber(PlotY(at.azimuth, at.elevation)) + "\" r=\"" + SvgNumber(r) + "\" fill=\"" +
         fill + "\" stroke=\"" + stroke + "\" stroke-width=\"2\"/>";
}

std::string LabelAttributes(const char* colour) {
  return std::string("fill=\"") + colour +
         "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"";
}

struct TimeLabel {
  SkyEvent at;
  double r;
  std::string text;
  const char* colour;
};
}  // namespace

std::string SkyPlotSvg(const SkyPlotFrame& frame, const std::vector<SkyPass>& passes) {
  const std::string window =
      TimeText(frame.from, frame.local_time) + " to " + TimeText(frame.to, frame.local_time);
  const std::string title = "Passes over " + frame.station + ", " + window;
  SvgDocument svg(static_cast<int>(kWidth), static_cast<int>(kHeight), title);
  svg.Add("<rect width=\"" + SvgNumber(kWidth) + "\" height=\"" + SvgNumber(kHeight) +
          "\" fill=\"#ffffff\"/>");
  svg.Add("<text x=\"20\" y=\"34\" font-size=\"18\" font-weight=\"bold\" fill=\"#102030\">" +
          XmlEscaped(title) + "</text>");

  // The sky: the horizon, rings at 30 and 60 degrees, azimuth ticks every 30.
  svg.Add("<circle data-marker=\"horizon\" cx=\"" + SvgNumber(kCentreX) + "\" cy=\"" +
          SvgNumber(kCentreY) + "\" r=\"" + SvgNumber(kRadius) +
          "\" fill=\"#f4f7fb\" stroke=\"#34495e\" stroke-width=\"2\"/>");
  for (const double ring : {30.0, 60.0}) {
    svg.Add(Ring(ring, "#9aa8b6", " stroke-width=\"1\""));
    svg.Add("<text x=\"" + SvgNumber(kCentreX + 4) + "\" y=\"" +
            SvgNumber(kCentreY - kRadius * (90.0 - ring) / 90.0 - 4) +
            "\" font-size=\"11\" fill=\"#5d6d7e\">" + SvgNumber(ring, 0) + "\xC2\xB0</text>");
  }
  if (frame.min_el) {
    svg.Add(Ring(*frame.min_el, "#c0392b",
                 " stroke-width=\"1.5\" stroke-dasharray=\"6 4\" class=\"min-el\""));
  }
  std::string ticks;
  std::string labels = "<g font-size=\"13\" fill=\"#34495e\" text-anchor=\"middle\">";
  for (int azimuth = 0; azimuth < 360; azimuth += 30) {
    const double s = std::sin(azimuth * kDegree), c = std::cos(azimuth * kDegree);
    ticks += "M" + SvgNumber(kCentreX + kRadius * s) + " " + SvgNumber(kCentreY - kRadius * c) +
             "L" + SvgNumber(kCentreX + (kRadius + 10) * s) + " " +
             SvgNumber(kCentreY - (kRadius + 10) * c);
    const char* compass = azimuth == 0     ? "N"
                          : azimuth == 90  ? "E"
                          : azimuth == 180 ? "S"
                          : azimuth == 270 ? "W"
                                           : nullptr;
    const std::string text = compass ? compass : std::to_string(azimuth) + "\xC2\xB0";
    labels += "<text x=\"" + SvgNumber(kCentreX + (kRadius + 26) * s) + "\" y=\"" +
              SvgNumber(kCentreY - (kRadius + 26) * c + 5) + "\"" +
              (compass ? " font-weight=\"bold\"" : "") + ">" + text + "</text>";
  }
  svg.Add("<path fill=\"none\" stroke=\"#34495e\" stroke-width=\"1.5\" d=\"" + ticks + "\"/>");
  svg.Add(labels + "</g>");
  // The zenith.
  svg.Add("<path d=\"M" + SvgNumber(kCentreX - 5) + " " + SvgNumber(kCentreY) + "h10M" +
          SvgNumber(kCentreX) + " " + SvgNumber(kCentreY - 5) +
          "v10\" stroke=\"#5d6d7e\" stroke-width=\"1\"/>");

  std::string legend = "<g font-size=\"13\" fill=\"#102030\">";
  double legend_y = 80;
  std::vector<TimeLabel> times;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const SkyPass& pass = passes[i];
    const char* colour = kColours[i % kMostPlottedPasses];
    const std::string number = std::to_string(i + 1);
    const std::string id = std::to_string(pass.id);
    std::vector<SvgPoint> line;
    std::string lit;
    for (std::size_t k = 0; k < pass.path.size(); ++k) {
      const SkyPoint& p = pass.path[k];
      line.emplace_back(PlotX(p.azimuth, p.elevation), PlotY(p.azimuth, p.elevation));
      // The part that can be seen: lit, in a dark sky.
      if (pass.visible && k > 0 && p.lit_in_dark_sky && pass.path[k - 1].lit_in_dark_sky) {
        lit += SvgPath({line[k - 1], line[k]}, false);
      }
    }
    svg.Add("<path class=\"pass\" fill=\"none\" stroke=\"" + std::string(colour) +
            "\" stroke-width=\"2\" stroke-linejoin=\"round\" d=\"" + SvgPath(line, false) + "\"/>");
    if (!lit.empty()) {
      svg.Add("<path class=\"lit\" fill=\"none\" stroke=\"" + std::string(colour) +
              "\" stroke-width=\"6\" stroke-linecap=\"round\" d=\"" + lit + "\"/>");
    }
    if (pass.aos) {
      svg.Add(Marker("aos:" + id + ":" + number, *pass.aos, 5, colour, "#ffffff"));
      times.push_back({*pass.aos, 5, Clock(pass.aos->time, frame.local_time), colour});
    }
    svg.Add(Marker("max:" + id + ":" + number, pass.summit, 6, "#ffffff", colour));
    times.push_back(
        {pass.summit, 6, number + "  " + Clock(pass.summit.time, frame.local_time), colour});
    if (pass.los) {
      svg.Add(Marker("los:" + id + ":" + number, *pass.los, 5, colour, "#000000"));
      times.push_back({*pass.los, 5, Clock(pass.los->time, frame.local_time), colour});
    }
    char highest[32];
    std::snprintf(highest, sizeof highest, "%.0f\xC2\xB0", pass.summit.elevation);
    legend += "<rect x=\"790\" y=\"" + SvgNumber(legend_y - 10) +
              "\" width=\"18\" height=\"6\" fill=\"" + colour + "\"/>";
    legend += "<text x=\"816\" y=\"" + SvgNumber(legend_y) + "\">" +
              XmlEscaped(number + ". " + pass.name + ", " +
                         TimeText(pass.summit.time, frame.local_time).substr(0, 10) + ", max " +
                         highest + (pass.visible ? ", visible" : "")) +
              "</text>";
    legend_y += 22;
  }
  // The times where they cover no marker and no other time.
  LabelPlacer placer(kWidth, kHeight);
  for (const TimeLabel& label : times) {
    placer.TakeMarker(PlotX(label.at.azimuth, label.at.elevation),
                      PlotY(label.at.azimuth, label.at.elevation), label.r);
  }
  for (const TimeLabel& label : times) {
    svg.Add(placer.Place(PlotX(label.at.azimuth, label.at.elevation),
                         PlotY(label.at.azimuth, label.at.elevation), label.r, label.text, 12,
                         LabelAttributes(label.colour)));
  }
  legend_y += 10;
  const std::string key[] = {
      "\xE2\x97\x8F rise (AOS)  \xE2\x97\x8B highest  \xE2\x97\x8F set (LOS, black rim)",
      std::string("times ") + (frame.local_time ? "local" : "UTC") + ", hours and minutes",
      "bold: lit by the Sun in a dark sky"};
  for (const std::string& text : key) {
    legend += "<text x=\"790\" y=\"" + SvgNumber(legend_y) + "\" fill=\"#5d6d7e\">" +
              XmlEscaped(text) + "</text>";
    legend_y += 20;
  }
  if (frame.min_el) {
    legend += "<text x=\"790\" y=\"" + SvgNumber(legend_y) +
              "\" fill=\"#c0392b\">dashed: " + SvgNumber(*frame.min_el) +
              "\xC2\xB0 (--min-el)</text>";
  }
  svg.Add(legend + "</g>");
  return svg.Text();
}

}  // namespace tletrack::cli
