import {
  attestationRequest,
  consentActions,
  consentDraftValid,
  indiaToday,
  mobileValid,
  type ConsentDraft,
  withdrawalRequest,
  type LedgerStudent,
} from "./consentForm";

describe("guardian consent form", () => {
  it.each([
    ["late evening in UTC, already tomorrow in India", "2026-08-10T20:00:00Z", "2026-08-11"],
    ["just before India's midnight", "2026-08-10T18:29:59Z", "2026-08-10"],
    ["early morning in India, still yesterday in UTC", "2026-12-31T19:00:00Z", "2027-01-01"],
  ])("dates %s", (_case, instant, day) => {
    expect(indiaToday(Date.parse(instant))).toBe(day);
  });

  it.each([
    ["9822011185", true],
    [" +919822011185 ", true],
    ["+123456789012", true],
    ["982201118", false],
    ["98220-11185", false],
    ["+1234567890123 4", false],
  ])("takes the mobile %j: %s", (mobile, valid) => {
    expect(mobileValid(mobile)).toBe(valid);
  });

  const draft: ConsentDraft = {
    guardianName: "Milind Gokhale",
    mobile: "9822011185",
    relationship: "father",
    method: "in_person",
    attestedOn: "2026-08-11",
    evidenceRef: "",
  };

  it.each([
    ["complete", {}, true],
    ["dated tomorrow", { attestedOn: "2026-08-12" }, false],
    ["with a blank guardian", { guardianName: "  " }, false],
  ] as const)("is sendable %s: %s", (_case, change, valid) => {
    expect(consentDraftValid({ ...draft, ...change }, "2026-08-11")).toBe(valid);
  });

  it.each([
    ["no evidence as none", "", null],
    ["blank evidence as none", "   ", null],
    ["evidence trimmed", "  Form 12/B ", "Form 12/B"],
  ])("sends %s", (_case, evidenceRef, sent) => {
    const typed = {
      ...draft,
      guardianName: " Milind Gokhale ",
      mobile: " 9822011185 ",
      evidenceRef,
    };
    expect(attestationRequest(typed, "notice_2")).toEqual({
      noticeVersionId: "notice_2",
      guardian: { name: "Milind Gokhale", relationship: "father", mobile: "9822011185" },
      method: "in_person",
      attestedOn: "2026-08-11",
      evidenceRef: sent,
    });
  });

  it("sends a withdrawal's reason trimmed", () => {
    expect(
      withdrawalRequest({ method: "phone_call", attestedOn: "2026-08-11", reason: " Moved. " }),
    ).toEqual({ method: "phone_call", attestedOn: "2026-08-11", reason: "Moved." });
  });

  it("offers a record only for a pending student under a notice, a withdrawal only of a grant", () => {
    const student = (state: LedgerStudent["state"], latestKind?: "grant" | "withdrawal") =>
      ({
        membershipId: "m",
        displayName: "A",
        state,
        detail: latestKind
          ? {
              guardianName: "G",
              guardianMobileMasked: "******1185",
              latestConsentId: "c",
              latestKind,
              latestNoticeVersion: 1,
              attestedOn: "2026-08-11",
            }
          : null,
      }) as LedgerStudent;
    expect(consentActions(student("pending"), true)).toEqual({ record: true, withdraw: false });
    expect(consentActions(student("pending"), false)).toEqual({ record: false, withdraw: false });
    expect(consentActions(student("recorded", "grant"), true)).toEqual({
      record: false,
      withdraw: true,
    });
    expect(consentActions(student("acceptance_required"), true)).toEqual({
      record: false,
      withdraw: false,
    });
  });
});
