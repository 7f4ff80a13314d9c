// Wire records shared by several operation groups, one file a feature under records/. Fields the
// client does not read are left open through `unknown`-valued members rather than guessed.

export * from "./records/common";
export * from "./records/attempts";
export * from "./records/classrooms";
export * from "./records/assignments";
export * from "./records/announcements";
export * from "./records/papers";
export * from "./records/formats";
export * from "./records/uploads";
export * from "./records/imports";
export * from "./records/practicals";
export * from "./records/journals";
