import type { DemoWorld } from "../world/world";
import { demoStorage } from "../storage/storage";
import { bytesOf, CSS_COLOURS_WEBM, LAB_TOUR_WEBM } from "./samples";
import { videosArea, type DemoGalleryItem, type DemoStoredFile, type DemoViewing } from "./state";

const DAY = 86400000;

// Small drawn covers for the sample videos, inline so that nothing is fetched for them.
const THUMBNAILS = {
  table:
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAbCAIAAAC1C5slAAAAQUlEQVR42mMQsjIZVIhh1EHD0kH/s23ppmbUQaMOooGDgNroiUajbNRBow4addBowThaMI46aBA4aLSRP+ogPAgAgwsYOf0X7mUAAAAASUVORK5CYII=",
  dbms: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAbCAIAAAC1C5slAAAAPElEQVR42mOQc6gYVIhh1EGjDhp10KiDsKBvn9+gIdqpGXXQqINGHTTqoFEHjTpoRDhotPkx6qBRB1GAAOFZDtHS85HhAAAAAElFTkSuQmCC",
  law: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAbCAIAAAC1C5slAAAAO0lEQVR42u3UoQ0AIBAEwS+HctBfMRWh8e9JTkyyBYza6rWjKiAgICCgAbqnowICAvoOMkYgICCgcNADhj/TTCUjp/IAAAAASUVORK5CYII=",
  lab: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAbCAIAAAC1C5slAAAAUElEQVR42mMQiXIbVIhh1EGjDhp1ECo68eEOJhoYB2F1CuXOYqCRa8h207BwEJGuIc9Now4addCogwajg0YLxqFYlw3G2n60gTbqoFEHEYcAMoP5XWjrtnIAAAAASUVORK5CYII=",
} as const;

type Seed = Omit<
  DemoGalleryItem,
  "revision" | "createdAt" | "updatedAt" | "publishedAt" | "subjectCode" | "link" | "file"
> & {
  link?: DemoGalleryItem["link"];
  file?: ReturnType<typeof upload>;
  daysAgo: number;
};

// An uploaded video: its bytes go to the demo's storage, as a teacher's upload does.
const upload = (name: string, bytes: string, firstAddressSeconds: number | null = null) => ({
  objectKey: `gallery/sch_demo/${name}.webm`,
  contentType: "video/webm",
  addressSeconds: 900,
  firstAddressSeconds,
  bytes,
});

// The sample gallery: links of both providers (one Vimeo link unlisted with its hash), uploads
// (one whose first address is about to expire), a draft, and a video meant for XI-B only.
const SEEDS: Seed[] = [
  {
    id: "vid_xi_tables",
    title: "HTML tables: rowspan and colspan",
    description:
      "Builds the college timetable step by step: caption, header cells, a double period with " +
      "rowspan and the lunch break with colspan.",
    classLevel: 11,
    chapterKey: "xi-c3-impressive-web-designing",
    durationSeconds: 754,
    audienceClassroomIds: [],
    source: "youtube",
    link: { provider: "youtube", videoId: "Tb7qL2xWm9E", privacyHash: null },
    visibility: "published",
    thumbnail: { dataUrl: THUMBNAILS.table },
    createdByMembershipId: "mem_tch_1",
    daysAgo: 12,
  },
  {
    id: "vid_xi_dbms",
    title: "What is a DBMS? Tables, records and keys",
    description: "Fields, records, the primary key and why a database beats a register.",
    classLevel: 11,
    chapterKey: "xi-c2-introduction-to-dbms",
    durationSeconds: 540,
    audienceClassroomIds: [],
    source: "vimeo",
    link: { provider: "vimeo", videoId: "824311907", privacyHash: null },
    visibility: "published",
    thumbnail: { dataUrl: THUMBNAILS.dbms },
    createdByMembershipId: "mem_tch_1",
    daysAgo: 20,
  },
  {
    id: "vid_xi_cyberlaw",
    title: "Cyber law in India: the IT Act, 2000",
    description:
      "Offences under the IT Act, digital signatures and what to do if someone misuses your " +
      "account. सायबर गुन्ह्यांची तक्रार कशी करायची तेही सांगितले आहे.",
    classLevel: 11,
    chapterKey: "xi-c4-cyber-law",
    durationSeconds: 660,
    audienceClassroomIds: [],
    source: "vimeo",
    link: { provider: "vimeo", videoId: "790215536", privacyHash: "3f9a1c27be" },
    visibility: "published",
    thumbnail: { dataUrl: THUMBNAILS.law },
    createdByMembershipId: "mem_tch_1",
    daysAgo: 5,
  },
  {
    id: "vid_xi_labtour",
    title: "Our computer lab: safe start-up and shut-down",
    description: "Recorded in our own lab by Meera Kulkarni ma'am for XI-A.",
    classLevel: 11,
    chapterKey: "xi-c1-basics-of-it",
    durationSeconds: 185,
    audienceClassroomIds: ["cls_11a"],
    source: "upload",
    file: upload("labtour", LAB_TOUR_WEBM, 4),
    visibility: "published",
    thumbnail: { dataUrl: THUMBNAILS.lab },
    createdByMembershipId: "mem_tch_1",
    daysAgo: 3,
  },
  {
    id: "vid_xi_css",
    title: "CSS colours and fonts, worked in class",
    description: null,
    classLevel: 11,
    chapterKey: "xi-c3-impressive-web-designing",
    durationSeconds: 420,
    audienceClassroomIds: [],
    source: "upload",
    file: upload("css-colours", CSS_COLOURS_WEBM),
    visibility: "published",
    thumbnail: null,
    createdByMembershipId: "mem_tch_1",
    daysAgo: 8,
  },
  {
    id: "vid_xi_journal",
    title: "How to write your practical journal",
    description: "What to write for each SOP, and what your teacher looks for before accepting it.",
    classLevel: 11,
    chapterKey: null,
    durationSeconds: null,
    audienceClassroomIds: [],
    source: "youtube",
    link: { provider: "youtube", videoId: "pJ4nZ8rV0cK", privacyHash: null },
    visibility: "published",
    thumbnail: null,
    createdByMembershipId: "mem_tch_1",
    daysAgo: 30,
  },
  {
    id: "vid_xi_formulas_draft",
    title: "Spreadsheet formulas (draft)",
    description: "Not ready for students yet.",
    classLevel: 11,
    chapterKey: "xi-c1-basics-of-it",
    durationSeconds: 300,
    audienceClassroomIds: [],
    source: "youtube",
    link: { provider: "youtube", videoId: "Qm2wE7tY5uI", privacyHash: null },
    visibility: "draft",
    thumbnail: null,
    createdByMembershipId: "mem_tch_1",
    daysAgo: 1,
  },
  {
    id: "vid_xi_b_unicode",
    title: "XI-B: Marathi typing with Unicode",
    description: "For the semi-English division: typing Marathi with the InScript keyboard.",
    classLevel: 11,
    chapterKey: "xi-c1-basics-of-it",
    durationSeconds: 480,
    audienceClassroomIds: ["cls_11b"],
    source: "youtube",
    link: { provider: "youtube", videoId: "Vz8xC3bN6mA", privacyHash: null },
    visibility: "published",
    thumbnail: null,
    createdByMembershipId: "mem_tch_1",
    daysAgo: 6,
  },
  {
    id: "vid_xii_php",
    title: "PHP forms with $_POST",
    description: "Posting a form to a PHP page and reading the values safely.",
    classLevel: 12,
    chapterKey: "xii-c5-server-side-scripting-php",
    durationSeconds: 901,
    audienceClassroomIds: [],
    source: "youtube",
    link: { provider: "youtube", videoId: "Lk5pR1sD8fG", privacyHash: null },
    visibility: "published",
    thumbnail: null,
    createdByMembershipId: "mem_tch_2",
    daysAgo: 4,
  },
  {
    id: "vid_xii_seo",
    title: "SEO basics: title and meta tags",
    description: null,
    classLevel: 12,
    chapterKey: "xii-c2-introduction-to-seo",
    durationSeconds: 612,
    audienceClassroomIds: [],
    source: "vimeo",
    link: { provider: "vimeo", videoId: "655104823", privacyHash: null },
    visibility: "published",
    thumbnail: null,
    createdByMembershipId: "mem_tch_2",
    daysAgo: 9,
  },
];

function stored(
  storage: ReturnType<typeof demoStorage>,
  { bytes, ...file }: ReturnType<typeof upload>,
): DemoStoredFile {
  storage.put(file.objectKey, file.contentType, bytesOf(bytes));
  return file;
}

/** The sample gallery and what the class has watched, once the videos' state exists. */
export function seedVideoArea(world: DemoWorld): void {
  const now = world.now();
  const iso = (ms: number) => new Date(ms).toISOString();
  const storage = demoStorage(world);
  const items: DemoGalleryItem[] = SEEDS.map(({ daysAgo, file, ...seed }) => ({
    ...seed,
    subjectCode: "IT",
    link: seed.link ?? null,
    file: file ? stored(storage, file) : null,
    publishedAt: seed.visibility === "published" ? iso(now - daysAgo * DAY) : null,
    revision: 1,
    createdAt: iso(now - (daysAgo + 1) * DAY),
    updatedAt: iso(now - daysAgo * DAY),
  }));
  const persona = world.data.memberships.find((m) => m.appUserId === world.data.personas.student);
  const viewings: DemoViewing[] = [];
  const watched = (itemId: string, membershipId: string, position: number, completed: boolean) =>
    viewings.push({
      itemId,
      membershipId,
      positionSeconds: position,
      completed,
      updatedAt: iso(now - 2 * DAY),
    });
  if (persona) {
    watched("vid_xi_tables", persona.membershipId, 312, false);
    watched("vid_xi_dbms", persona.membershipId, 540, true);
    watched("vid_xi_css", persona.membershipId, 95, false);
  }
  for (const m of world.data.memberships) {
    if (m.role !== "student" || m.membershipId === persona?.membershipId) continue;
    if (m.classroomIds.includes("cls_11a")) watched("vid_xi_dbms", m.membershipId, 200, false);
  }
  const area = videosArea(world);
  area.items.push(...items);
  area.viewings.push(...viewings);
}
