// @vitest-environment node
import { classesOf } from "../classes/state";
import { hideLogo } from "./profile";
import { schoolOf } from "./state";
import { demoFacades, pngOf, SCHOOL } from "./testing";

type School = ReturnType<typeof demoFacades>;

async function uploadLogo(school: School, bytes: Uint8Array, type = "image/png") {
  const { profile, uploader } = school.admin.media;
  const current = await profile.get(SCHOOL);
  if (!current.ok) throw new Error("no profile");
  const grant = await profile.grantLogoUpload(SCHOOL, {
    contentType: type,
    contentLength: bytes.length,
  });
  if (!grant.ok) return grant;
  const sent = await uploader.put(grant.value, new Blob([bytes as BlobPart], { type }));
  if (!sent.ok) return sent;
  return profile.setLogo(SCHOOL, grant.value.uploadKey, current.value.revision);
}

const codeOf = (result: { ok: boolean; error?: { code: string | null } }) =>
  result.ok ? "ok" : result.error!.code;

describe("school profile and logo", () => {
  it("stores the logo byte for byte and every persona's profile points at it", async () => {
    const school = demoFacades();
    const png = await pngOf(48, 48);
    const set = await uploadLogo(school, png);
    expect(set.ok && set.value.logo).toMatchObject({ contentType: "image/png", width: 48 });

    const seen = await school.teacher.media.profile.get(SCHOOL);
    if (!seen.ok || !seen.value.logo) throw new Error("the teacher sees no logo");
    const image = await school.fetch(seen.value.logo.url);
    expect(new Uint8Array(await image.arrayBuffer())).toEqual(png);

    const removed = await school.admin.media.profile.removeLogo(SCHOOL, seen.value.revision);
    expect(removed.ok && removed.value.logo).toBeNull();
    const again = await school.admin.media.profile.removeLogo(SCHOOL, seen.value.revision + 1);
    expect(codeOf(again)).toBe("SCHOOL_LOGO_NOT_SET");
  });

  it.each([
    ["a GIF", 10, "image/gif", "UNSUPPORTED_MEDIA_TYPE"],
    ["an empty file", 0, "image/png", "VALIDATION_FAILED"],
    ["a file over 1 MiB", 2 * 1048576, "image/png", "PAYLOAD_TOO_LARGE"],
  ])("refuses a grant for %s", async (_case, length, contentType, code) => {
    const school = demoFacades();
    const grant = await school.admin.media.profile.grantLogoUpload(SCHOOL, {
      contentType,
      contentLength: length,
    });
    expect(codeOf(grant)).toBe(code);
  });

  it("refuses bytes that are no usable image, and a stale revision", async () => {
    const school = demoFacades();
    expect(codeOf(await uploadLogo(school, new TextEncoder().encode("<svg></svg>")))).toBe(
      "IMAGE_INVALID",
    );
    expect(codeOf(await uploadLogo(school, await pngOf(16, 16)))).toBe("IMAGE_INVALID");
    const { profile, uploader } = school.admin.media;
    const png = await pngOf(40, 40);
    const grant = await profile.grantLogoUpload(SCHOOL, {
      contentType: "image/png",
      contentLength: png.length,
    });
    if (!grant.ok) throw new Error("no grant");
    await uploader.put(grant.value, new Blob([png as BlobPart], { type: "image/png" }));
    expect(codeOf(await profile.setLogo(SCHOOL, grant.value.uploadKey, 1))).toBe(
      "REVISION_CONFLICT",
    );
  });

  it("checks profile fields by the service's own limits and keeps the e-mail in lower case", async () => {
    const school = demoFacades();
    const current = await school.admin.media.profile.get(SCHOOL);
    if (!current.ok) throw new Error("no profile");
    const base = { ...current.value, expectedRevision: current.value.revision };
    const bad = await school.admin.media.profile.update(SCHOOL, {
      ...base,
      displayName: "S",
      udiseCode: "2725 1100",
      contactPhone: "12345",
    });
    expect(!bad.ok && bad.error.fields).toEqual(["displayName", "udiseCode", "contactPhone"]);
    const good = await school.admin.media.profile.update(SCHOOL, {
      ...base,
      contactEmail: "Office@Sahyadri-JC.example",
    });
    expect(good.ok && [good.value.contactEmail, good.value.revision]).toEqual([
      "office@sahyadri-jc.example",
      current.value.revision + 1,
    ]);
  });

  it("says so when the platform hides the logo", async () => {
    const school = demoFacades();
    await uploadLogo(school, await pngOf(64, 64));
    hideLogo(school.world, "Reported as another school's emblem.");
    const seen = await school.student.media.profile.get(SCHOOL);
    expect(seen.ok && [seen.value.logoHidden, seen.value.logoHiddenReason]).toEqual([
      true,
      "Reported as another school's emblem.",
    ]);
  });
});

describe("consent ledger", () => {
  it("holds students in every state, with guardians' mobiles only ever masked", async () => {
    const school = demoFacades();
    const ledger = await school.admin.workspace.consents(SCHOOL);
    if (!ledger.ok) throw new Error("no ledger");
    const stateOf = (id: string) => ledger.value.students.find((s) => s.membershipId === id)?.state;
    expect(
      ["mem_stu_1", "mem_stu_3", "mem_stu_5", "mem_stu_11", "mem_stu_13"].map(stateOf),
    ).toEqual(["recorded", "pending", "pending", "accepted", "acceptance_required"]);
    expect(ledger.value.currentNotice).toEqual({ id: "ntc_2026_1", version: 1 });
    for (const student of ledger.value.students) {
      expect(student.detail?.guardianMobileMasked ?? "******0000").toMatch(/^\*{6}\d{4}$/);
    }
  });

  it("records a guardian's consent, lifts the gate, and records a withdrawal as a new record", async () => {
    const school = demoFacades({ now: () => Date.parse("2026-08-10T20:00:00Z") });
    const attestation = {
      noticeVersionId: "ntc_2026_1",
      guardian: {
        name: "Milind Gokhale",
        relationship: "father" as const,
        mobile: "+919822011185",
      },
      method: "in_person" as const,
      attestedOn: "2026-08-11",
      evidenceRef: null,
    };
    const refusals = [
      [
        { guardian: { ...attestation.guardian, mobile: "+12025550123" } },
        "GUARDIAN_MOBILE_INVALID",
      ],
      [{ attestedOn: "2026-08-12" }, "VALIDATION_FAILED"],
      [{ noticeVersionId: "ntc_2025_1" }, "NOTICE_VERSION_NOT_CURRENT"],
    ] as const;
    for (const [change, code] of refusals) {
      const refused = await school.admin.workspace.attestConsent(SCHOOL, "mem_stu_3", {
        ...attestation,
        ...change,
      });
      expect(codeOf(refused)).toBe(code);
    }
    const adult = await school.admin.workspace.attestConsent(SCHOOL, "mem_stu_13", attestation);
    expect(codeOf(adult)).toBe("CONSENT_NOT_APPLICABLE");

    const made = await school.admin.workspace.attestConsent(SCHOOL, "mem_stu_3", attestation);
    if (!made.ok) throw new Error(`refused: ${made.error.code}`);
    expect(school.world.accountOf(school.world.membership("mem_stu_3")!).gate).toBeNull();
    const withdrawal = { method: "signed_form" as const, attestedOn: "2026-08-11", reason: "  " };
    const blank = await school.admin.workspace.withdrawConsent(
      SCHOOL,
      "mem_stu_3",
      made.value.id,
      withdrawal,
    );
    expect(codeOf(blank)).toBe("VALIDATION_FAILED");
    const withdrawn = await school.admin.workspace.withdrawConsent(
      SCHOOL,
      "mem_stu_3",
      made.value.id,
      {
        ...withdrawal,
        reason: "Guardian asked by letter.",
      },
    );
    expect(withdrawn.ok && withdrawn.value.withdrawsConsentId).toBe(made.value.id);
    const twice = await school.admin.workspace.withdrawConsent(SCHOOL, "mem_stu_3", made.value.id, {
      ...withdrawal,
      reason: "Again.",
    });
    expect(codeOf(twice)).toBe("CONSENT_NOT_ACTIVE");
    const ledger = await school.admin.workspace.consents(SCHOOL);
    const row = ledger.ok
      ? ledger.value.students.find((s) => s.membershipId === "mem_stu_3")
      : null;
    expect(row?.state).toBe("pending");
    expect(JSON.stringify(ledger)).not.toContain("9822011185");
  });
});

describe("data requests", () => {
  it("completes a correction and a deletion; a closed account cannot be reactivated", async () => {
    const school = demoFacades();
    const decide = (id: string, reason = "Checked with the student in the office.") =>
      school.admin.workspace.decideDataRequest(SCHOOL, id, { decision: "complete", reason });
    expect(codeOf(await decide("dreq_2", "   "))).toBe("VALIDATION_FAILED");
    expect(codeOf(await decide("dreq_2"))).toBe("ok");
    expect(school.world.accountOf(school.world.membership("mem_stu_2")!).displayName).toBe(
      "अनुष्का प्रकाश पवार",
    );
    expect(codeOf(await decide("dreq_2"))).toBe("CONFLICT");

    const deleted = await decide("dreq_3");
    expect(deleted.ok && deleted.value.retained).toEqual([
      "assessment_records",
      "consent_evidence",
      "audit_log",
    ]);
    const members = await school.admin.api.schoolAdmin.members(SCHOOL);
    const tanvi = members.ok ? members.value.find((m) => m.membershipId === "mem_stu_7") : null;
    expect(tanvi && [tanvi.displayName.includes("Tanvi"), tanvi.status]).toEqual([
      false,
      "deactivated",
    ]);
    const back = await school.admin.api.schoolAdmin.setMemberStatus(SCHOOL, "mem_stu_7", {
      status: "active",
      reason: "Came back",
      expectedRevision: tanvi!.revision,
    });
    expect(codeOf(back)).toBe("ACCOUNT_DELETED");
  });
  it("leaves neither the name nor the user name of a deleted student in people or the roster", async () => {
    const school = demoFacades();
    const before = school.world.accountOf(school.world.membership("mem_stu_7")!);
    const { displayName, username } = { ...before };
    await school.admin.workspace.decideDataRequest(SCHOOL, "dreq_3", {
      decision: "complete",
      reason: "Verified with the guardian in person.",
    });
    const members = await school.admin.api.schoolAdmin.members(SCHOOL);
    const roster = await school.admin.api.schoolAdmin.students(SCHOOL, "cls_11b");
    for (const read of [members, roster]) {
      const text = JSON.stringify(read.ok ? read.value : null);
      expect([text.includes(displayName), text.includes(username)]).toEqual([false, false]);
    }
    // The student deleted before the school was seeded is shown the same way.
    const kunal = members.ok ? members.value.find((m) => m.membershipId === "mem_stu_14") : null;
    expect(kunal && [kunal.displayName, kunal.username]).toEqual([
      expect.stringMatching(/^Former student \w{4}$/),
      expect.stringMatching(/^former\.\w{4}$/),
    ]);
  });

  it("forgets the name and date of birth the roster import sent for a deleted student", async () => {
    const school = demoFacades();
    const { workspace } = school.admin;
    const staged = await workspace.stageRoster(SCHOOL, {
      classroomId: "cls_11a",
      rows: [{ rollNumber: 21, displayName: "Kiran Pawar", dateOfBirth: "2010-02-11" }],
    });
    if (!staged.ok) throw new Error("not staged");
    const checked = await workspace.checkRoster(SCHOOL, staged.value.id, staged.value.revision);
    const committed = await workspace.commitRoster(SCHOOL, staged.value.id);
    const membershipId = committed.ok ? committed.value.rows[0]!.membershipId : null;
    expect([checked.ok, membershipId]).toEqual([true, expect.any(String)]);
    schoolOf(school.world).requests.push({
      id: "dreq_kiran",
      membershipId: membershipId!,
      kind: "deletion",
      details: null,
      correctionName: null,
      requestedByMembershipId: membershipId!,
      state: "open",
      decisionReason: null,
      retained: null,
      decidedByMembershipId: null,
      createdAt: school.world.iso(),
      decidedAt: null,
    });
    await school.admin.workspace.decideDataRequest(SCHOOL, "dreq_kiran", {
      decision: "complete",
      reason: "Verified with the guardian.",
    });
    const kept = JSON.stringify([...classesOf(school.world).imports.values()]);
    expect([kept.includes("Kiran"), kept.includes("2010-02-11")]).toEqual([false, false]);
  });
});

describe("who may change the school", () => {
  it("refuses every administration write to teachers and students", async () => {
    const school = demoFacades();
    for (const who of [school.teacher, school.student]) {
      const writes = [
        who.media.profile.update(SCHOOL, {
          displayName: "X School",
          shortName: null,
          addressLine: null,
          district: null,
          boardAffiliation: null,
          udiseCode: null,
          contactEmail: null,
          contactPhone: null,
          currentAcademicYearId: null,
          expectedRevision: 2,
        }),
        who.media.profile.grantLogoUpload(SCHOOL, { contentType: "image/png", contentLength: 10 }),
        who.media.profile.removeLogo(SCHOOL, 2),
        who.api.schoolAdmin.updateSettings(SCHOOL, { aiEnabled: true, expectedRevision: 3 }),
        who.workspace.attestConsent(SCHOOL, "mem_stu_3", {
          noticeVersionId: "ntc_2026_1",
          guardian: { name: "A", relationship: "mother", mobile: "9822011185" },
          method: "signed_form",
          attestedOn: "2026-01-01",
          evidenceRef: null,
        }),
        who.workspace.decideDataRequest(SCHOOL, "dreq_1", { decision: "refuse", reason: "No" }),
        who.workspace.createYear(SCHOOL, {
          label: "2030-31",
          startsOn: "2030-06-01",
          endsOn: "2031-04-30",
        }),
        who.workspace.commitRollover(SCHOOL, {
          fromYearId: "ay_2026",
          toYearId: "ay_2027",
          mappings: [],
          exceptions: [],
          operationKey: "k",
          planHash: "h",
        }),
      ];
      expect((await Promise.all(writes)).map(codeOf)).toEqual(Array(8).fill("PERMISSION_DENIED"));
    }
  });
});
