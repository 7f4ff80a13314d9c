import { referenceSops, sopLabel, trackLabel, unmetText } from "./reference";

describe("the journal reference list", () => {
  it("numbers each track's SOPs in track order", () => {
    const xii = referenceSops(12);
    expect(xii).toHaveLength(22);
    expect(xii[0]).toEqual({
      trackKey: "xii-sop-web-designing",
      sopKey: "xii-sop-web-designing-sop1",
    });
    expect(xii[8]).toEqual({ trackKey: "xii-sop-javascript", sopKey: "xii-sop-javascript-sop1" });
    expect(referenceSops(11)).toHaveLength(23);
    expect(referenceSops(10)).toEqual([]);
  });

  it.each([
    ["xii-sop-php", "PHP"],
    ["xi-sop-client-side-scripting", "Client side scripting"],
    ["xi-sop-", "xi-sop-"],
    ["lab-work", "lab-work"],
  ])("track %s reads %s", (key, label) => {
    expect(trackLabel(key)).toBe(label);
  });

  it.each([
    ["xii-sop-web-designing-sop3", "Web designing · SOP 3"],
    ["xi-sop-dbms-sop2", "DBMS · SOP 2"],
    ["sop4", "SOP 4"],
    ["sop-5", "SOP 5"],
    ["sop_6", "SOP 6"],
    ["xii-sop-php", "xii-sop-php"],
    ["activity-1", "activity-1"],
  ])("SOP %s reads %s", (key, label) => {
    expect(sopLabel(key)).toBe(label);
  });
});

describe("unmet requirement texts", () => {
  // The catalogue's own texts for these keys are checked on the journal screen.
  const t = (key: string, values: Readonly<Record<string, string | number>>) =>
    `${key} ${JSON.stringify(values)}`;
  it.each([
    ["tracks:2/4", 'mobile.teacher.journal.unmetTracks {"have":2,"need":4}'],
    ["total:9/12", 'mobile.teacher.journal.unmetTotal {"have":9,"need":12}'],
    [
      "bucket:xii-sop-php:1/3",
      'mobile.teacher.journal.unmetBucket {"track":"PHP","have":1,"need":3}',
    ],
    ["bucket:xii-sop-php:1/", "bucket:xii-sop-php:1/"],
    ["tracks:-1/4", "tracks:-1/4"],
    ["signoff:pending", "signoff:pending"],
  ])("%s shows %s", (code, text) => {
    expect(unmetText(code, t)).toBe(text);
  });
});
