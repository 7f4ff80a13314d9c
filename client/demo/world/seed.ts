import type { Announcement, Classroom } from "../../core/service/catalogue/records";
import type { DemoAccount, DemoMembership, DemoNotification, DemoSchoolData } from "./types";

export const DEMO_SCHOOL_ID = "sch_demo";
export const DEMO_SCHOOL_NAME = "Sahyadri Junior College, Pune";

const HOUR = 3600000;
const DAY = 24 * HOUR;

interface StudentSeed {
  n: number;
  name: string;
  username: string;
  classroomId: string;
  roll: number;
}

// Half the class writes its name in Devanagari, as the school's own register does.
const students: StudentSeed[] = [
  { n: 1, name: "Aarav Joshi", username: "aarav.joshi", classroomId: "cls_11a", roll: 1 },
  { n: 2, name: "अनुष्का पवार", username: "anushka.pawar", classroomId: "cls_11a", roll: 2 },
  { n: 3, name: "Ishaan Gokhale", username: "ishaan.gokhale", classroomId: "cls_11a", roll: 3 },
  { n: 4, name: "सई देशमुख", username: "sai.deshmukh", classroomId: "cls_11a", roll: 4 },
  { n: 5, name: "Vedant Kale", username: "vedant.kale", classroomId: "cls_11b", roll: 1 },
  { n: 6, name: "मृणाल शिंदे", username: "mrunal.shinde", classroomId: "cls_11b", roll: 2 },
  { n: 7, name: "Tanvi Bhosale", username: "tanvi.bhosale", classroomId: "cls_11b", roll: 3 },
  { n: 8, name: "ओंकार जाधव", username: "omkar.jadhav", classroomId: "cls_11b", roll: 4 },
  { n: 9, name: "Riya Patwardhan", username: "riya.patwardhan", classroomId: "cls_12a", roll: 1 },
  { n: 10, name: "प्रथमेश गायकवाड", username: "prathamesh.gaikwad", classroomId: "cls_12a", roll: 2 },
  { n: 11, name: "Neha Chavan", username: "neha.chavan", classroomId: "cls_12a", roll: 3 },
  { n: 12, name: "सिद्धार्थ मोरे", username: "siddharth.more", classroomId: "cls_12a", roll: 4 },
];

function account(
  appUserId: string,
  kind: DemoAccount["accountKind"],
  displayName: string,
  username: string,
): DemoAccount {
  return {
    appUserId,
    accountKind: kind,
    displayName,
    username,
    preferredLocale: null,
    gate: null,
    consentState: kind === "student" ? "recorded" : null,
    currentNoticeId: kind === "student" ? "ntc_2026_1" : null,
    examTourCompletedAt: null,
  };
}

function membership(
  membershipId: string,
  appUserId: string,
  role: DemoMembership["role"],
  capabilities: string[],
  extra: Partial<DemoMembership> = {},
): DemoMembership {
  return {
    membershipId,
    appUserId,
    schoolId: DEMO_SCHOOL_ID,
    role,
    capabilities,
    status: "active",
    mfaRequired: role !== "student",
    rollNumber: null,
    classroomIds: [],
    revision: 1,
    ...extra,
  };
}

// The sample school at a given moment: every time in it is relative to `seedTime`, so the
// announcements and notifications look recent whenever the demo starts.
export function createDemoSchool(seedTime: number): DemoSchoolData {
  const iso = (ms: number) => new Date(ms).toISOString();
  const classrooms: Classroom[] = [
    {
      id: "cls_11a",
      academicYearId: "ay_2026",
      name: "XI-A",
      standard: 11,
      medium: "en",
      teacherMembershipIds: ["mem_tch_1"],
    },
    {
      id: "cls_11b",
      academicYearId: "ay_2026",
      name: "XI-B",
      standard: 11,
      medium: "semi",
      teacherMembershipIds: ["mem_tch_1"],
    },
    {
      id: "cls_12a",
      academicYearId: "ay_2026",
      name: "XII-A",
      standard: 12,
      medium: "en",
      teacherMembershipIds: ["mem_tch_2"],
    },
  ];
  const accounts: DemoAccount[] = [
    ...students.map((s) => account(`usr_stu_${s.n}`, "student", s.name, s.username)),
    account("usr_tch_1", "staff", "Meera Kulkarni", "meera.kulkarni"),
    account("usr_tch_2", "staff", "Rohan Deshpande", "rohan.deshpande"),
    account("usr_adm_1", "staff", "Sunita Patil", "sunita.patil"),
  ];
  const memberships: DemoMembership[] = [
    ...students.map((s) =>
      membership(`mem_stu_${s.n}`, `usr_stu_${s.n}`, "student", [], {
        rollNumber: s.roll,
        classroomIds: [s.classroomId],
      }),
    ),
    // The two teachers differ on purpose: only the first may author and publish content.
    membership("mem_tch_1", "usr_tch_1", "teacher", [
      "content.author",
      "content.review",
      "content.publish",
      "grades.release",
    ]),
    membership("mem_tch_2", "usr_tch_2", "teacher", ["grades.release"]),
    membership("mem_adm_1", "usr_adm_1", "school_admin", [
      "school.admin",
      "members.manage",
      "students.manage",
    ]),
  ];
  const announcements: Announcement[] = [
    {
      id: "ann_1",
      classroomId: "cls_11a",
      text: {
        en: "Practical journal pages 12 to 18 are due on Friday. Bring your journal to the lab.",
        mr: "प्रात्यक्षिक वही पाने 12 ते 18 शुक्रवारी जमा करायची आहेत. वही प्रयोगशाळेत घेऊन या.",
      },
      createdAt: iso(seedTime - 2 * DAY),
      expiresAt: iso(seedTime + 5 * DAY),
    },
    {
      id: "ann_2",
      classroomId: "cls_11a",
      text: { en: "The lab is closed on Monday for maintenance.", mr: null },
      createdAt: iso(seedTime - 12 * DAY),
      expiresAt: iso(seedTime - 5 * DAY),
    },
    {
      id: "ann_3",
      classroomId: "cls_12a",
      text: {
        en: "Board practical timetable is on the notice board.",
        mr: "बोर्ड प्रात्यक्षिक वेळापत्रक सूचना फलकावर आहे.",
      },
      createdAt: iso(seedTime - DAY),
      expiresAt: iso(seedTime + 6 * DAY),
    },
  ];
  const notifications: DemoNotification[] = [
    {
      id: "ntf_1",
      appUserId: "usr_stu_1",
      schoolId: DEMO_SCHOOL_ID,
      kind: "assignment_published",
      params: { assignmentId: "asg_ct1", title: "Class test: HTML, SQL and PHP" },
      createdAt: iso(seedTime - 3 * HOUR),
      readAt: null,
    },
    {
      id: "ntf_2",
      appUserId: "usr_stu_1",
      schoolId: DEMO_SCHOOL_ID,
      kind: "announcement_posted",
      params: {
        classroom: "XI-A",
        textEn: announcements[0]!.text.en,
        textMr: announcements[0]!.text.mr,
      },
      createdAt: announcements[0]!.createdAt,
      readAt: null,
    },
    {
      id: "ntf_3",
      appUserId: "usr_stu_1",
      schoolId: DEMO_SCHOOL_ID,
      kind: "result_released",
      params: { assignmentId: "asg_unit0", title: "Unit test: Web basics" },
      createdAt: iso(seedTime - 6 * DAY),
      readAt: iso(seedTime - 5 * DAY),
    },
    {
      id: "ntf_4",
      appUserId: "usr_tch_1",
      schoolId: DEMO_SCHOOL_ID,
      kind: "announcement_posted",
      params: {
        classroom: "XII-A",
        textEn: announcements[2]!.text.en,
        textMr: announcements[2]!.text.mr,
      },
      createdAt: announcements[2]!.createdAt,
      readAt: null,
    },
  ];
  return {
    school: { schoolId: DEMO_SCHOOL_ID, name: DEMO_SCHOOL_NAME },
    settings: {
      defaultLocale: "en",
      timezone: "Asia/Kolkata",
      reviewPolicy: "single_reviewer",
      staffMfaPolicy: "privileged",
      printEnabled: true,
      practiceAnalyticsEnabled: true,
      practiceDetailVisible: false,
      aiEnabled: false,
      revision: 3,
    },
    profile: {
      schoolId: DEMO_SCHOOL_ID,
      displayName: DEMO_SCHOOL_NAME,
      shortName: "Sahyadri JC",
      addressLine: "Karve Road, Kothrud",
      district: "Pune",
      boardAffiliation: "Maharashtra State Board (MSBSHSE)",
      udiseCode: "27251100123",
      contactEmail: "office@sahyadri-jc.example",
      contactPhone: "+91 20 2543 0000",
      currentAcademicYearId: "ay_2026",
      academicYear: { id: "ay_2026", label: "2026-27" },
      logo: null,
      logoHidden: false,
      logoHiddenReason: null,
      revision: 2,
      updatedAt: iso(seedTime - 30 * DAY),
    },
    academicYears: [
      {
        id: "ay_2025",
        label: "2025-26",
        startsOn: "2025-06-15",
        endsOn: "2026-04-30",
        status: "closed",
      },
      {
        id: "ay_2026",
        label: "2026-27",
        startsOn: "2026-06-15",
        endsOn: "2027-04-30",
        status: "current",
      },
    ],
    classrooms,
    accounts,
    memberships,
    personas: { student: "usr_stu_1", teacher: "usr_tch_1", school_admin: "usr_adm_1" },
    notices: [
      {
        id: "ntc_2026_1",
        version: 1,
        title: { en: "Privacy notice 2026-27", mr: "गोपनीयता निवेदन 2026-27" },
        body: {
          en: "Sahyadri Junior College keeps your answers, marks and class work for school use only.\nYour teachers see your work; other students never do.\nYou may ask the school office for a copy or a correction at any time.",
          mr: "सह्याद्री कनिष्ठ महाविद्यालय तुमची उत्तरे, गुण आणि वर्गकाम फक्त शाळेच्या कामासाठी ठेवते.\nतुमचे शिक्षक तुमचे काम पाहतात; इतर विद्यार्थी कधीच पाहत नाहीत.\nतुम्ही कधीही शाळेच्या कार्यालयाकडे प्रत किंवा दुरुस्ती मागू शकता.",
        },
        effectiveOn: "2026-06-15",
        contentHash: "sha256:demo-notice-2026-1",
        requiresFreshConsent: false,
      },
    ],
    notifications,
    announcements,
  };
}
