import type { Invitation } from "../../core/service/catalogue/schoolAdmin";
import { DEMO_SCHOOL_ID } from "../world/seed";
import type { DemoAccount, DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { anonymise, peopleOf } from "./state";

const DAY = 24 * 3600000;

function staffAccount(appUserId: string, displayName: string, username: string): DemoAccount {
  return {
    appUserId,
    accountKind: "staff",
    displayName,
    username,
    preferredLocale: null,
    gate: null,
    consentState: null,
    currentNoticeId: null,
    examTourCompletedAt: null,
  };
}

function member(
  membershipId: string,
  appUserId: string,
  over: Partial<DemoMembership>,
): DemoMembership {
  return {
    membershipId,
    appUserId,
    schoolId: DEMO_SCHOOL_ID,
    role: "teacher",
    capabilities: [],
    status: "active",
    mfaRequired: true,
    rollNumber: null,
    classroomIds: [],
    revision: 1,
    ...over,
  };
}

/**
 * The rest of the school's people, beside the personas: a suspended teacher, one who left, a
 * new teacher who writes her name in Devanagari, an adult student who must accept the notice
 * herself and a student whose account a completed privacy deletion closed.
 */
export function seedPeople(world: DemoWorld): void {
  const data = world.data;
  data.accounts.push(
    staffAccount("usr_tch_3", "Prakash Waghmare", "prakash.waghmare"),
    staffAccount("usr_tch_4", "स्वाती साळुंखे", "swati.salunkhe"),
    staffAccount("usr_tch_5", "Anil Kadam", "anil.kadam"),
    {
      ...staffAccount("usr_stu_13", "Pooja Kamble", "pooja.kamble"),
      accountKind: "student",
      gate: "NOTICE_ACCEPTANCE_REQUIRED",
      consentState: "acceptance_required",
      currentNoticeId: "ntc_2026_1",
    },
    {
      ...staffAccount("usr_stu_14", "Kunal Shirke", "kunal.shirke"),
      accountKind: "student",
      consentState: "recorded",
      currentNoticeId: "ntc_2026_1",
    },
  );
  data.memberships.push(
    member("mem_tch_3", "usr_tch_3", {
      status: "suspended",
      capabilities: ["content.author"],
      mfaRequired: false,
      revision: 4,
    }),
    member("mem_tch_4", "usr_tch_4", { capabilities: ["content.author"], mfaRequired: false }),
    member("mem_tch_5", "usr_tch_5", {
      status: "deactivated",
      deactivatedBy: "school",
      capabilities: [],
      mfaRequired: false,
      revision: 6,
    }),
    member("mem_stu_13", "usr_stu_13", {
      role: "student",
      mfaRequired: false,
      rollNumber: 5,
      classroomIds: ["cls_12a"],
    }),
    member("mem_stu_14", "usr_stu_14", {
      role: "student",
      status: "deactivated",
      deactivatedBy: "privacy_deletion",
      mfaRequired: false,
      rollNumber: 6,
      classroomIds: ["cls_12a"],
      revision: 3,
    }),
  );
  // His deletion was completed long ago: only what the school must keep is left of him.
  anonymise(world, world.membership("mem_stu_14")!);
}

/** The invitations the school has sent, seen when they are first read. */
export function seedInvitations(world: DemoWorld): void {
  const now = world.now();
  const at = (days: number) => new Date(now + days * DAY).toISOString();
  const invitations: Invitation[] = [
    {
      id: "inv_1",
      recipientEmail: "snehal.deshpande@sahyadri-jc.example",
      displayName: "Snehal Deshpande",
      role: "teacher",
      classroomIds: ["cls_12b"],
      capabilities: ["content.author"],
      status: "open",
      expiresAt: at(6),
    },
    {
      id: "inv_2",
      recipientEmail: "nikhil.bhave@sahyadri-jc.example",
      displayName: "Nikhil Bhave",
      role: "teacher",
      classroomIds: ["cls_11b"],
      capabilities: ["content.author", "grades.release"],
      status: "open",
      expiresAt: at(-2),
    },
    {
      id: "inv_3",
      recipientEmail: "manisha.gawade@sahyadri-jc.example",
      displayName: "मनीषा गावडे",
      role: "teacher",
      classroomIds: [],
      capabilities: [],
      status: "revoked",
      expiresAt: at(3),
    },
    {
      id: "inv_4",
      recipientEmail: "rohan.deshpande@sahyadri-jc.example",
      displayName: "Rohan Deshpande",
      role: "teacher",
      classroomIds: ["cls_12a"],
      capabilities: ["grades.release"],
      status: "consumed",
      expiresAt: at(-40),
    },
    {
      id: "inv_5",
      recipientEmail: "ajay.kulkarni@sahyadri-jc.example",
      displayName: "Ajay Kulkarni",
      role: "teacher",
      classroomIds: [],
      capabilities: [],
      status: "reserved",
      expiresAt: at(1),
    },
  ];
  peopleOf(world).invitations.push(...invitations);
}
