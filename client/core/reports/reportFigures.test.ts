import {
  adminFigureText,
  oneDecimalText,
  roundHalfExpand,
  wholePercentText,
} from "./reportFigures";

describe("report figures", () => {
  it.each([
    // value, teacher, admin
    [12.35, "12.4", "12.4"],
    [12.25, "12.3", "12.3"],
    [12, "12", "12"],
    [12.04, "12", "12.0"],
    [12.96, "13", "13.0"],
    [0.05, "0.1", "0.1"],
    [1234.5, "1234.5", "1234.5"],
    [null, "–", "–"],
    [Number.NaN, "–", "–"],
  ])("%s reads %j for a teacher and %j for an administrator", (value, teacher, admin) => {
    expect(oneDecimalText(value)).toBe(teacher);
    expect(adminFigureText(value)).toBe(admin);
  });

  it.each([
    [39.6, "40%"],
    [39.4, "39%"],
    [69.5, "70%"],
    [0, "0%"],
    [100, "100%"],
    [null, null],
  ])("the percent %s shows as %j", (value, text) => {
    expect(wholePercentText(value)).toBe(text);
  });

  it("keeps Latin digits in Marathi", () => {
    expect(oneDecimalText(12.35, "mr")).toBe("12.4");
    expect(wholePercentText(7, "mr")).toBe("7%");
  });

  it("rounds the decimal a number prints as, half away from zero", () => {
    expect([
      roundHalfExpand(2.675, 2),
      roundHalfExpand(1.005, 2),
      roundHalfExpand(-2.5, 0),
    ]).toEqual([2.68, 1.01, -3]);
  });
});
