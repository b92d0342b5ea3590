-- The local card library: cards made on this computer and the departments made from it.
-- Text columns keep their length limits; ids and names compare without case.
create table tblcardlib (
  fsCardID   text not null primary key collate nocase check (length(fsCardID) <= 40),
  fsUserID   text collate nocase check (length(fsUserID) <= 40),
  fsData     text,
  fsSignData text,
  fnSignTime integer,
  fsCert     text,
  fnStatus   integer,
  fsAlias    text collate nocase check (length(fsAlias) <= 255),
  fsName     text collate nocase check (length(fsName) <= 255),
  fsDepart   text collate nocase check (length(fsDepart) <= 255),
  fsTel      text collate nocase check (length(fsTel) <= 255),
  fsMobile   text collate nocase check (length(fsMobile) <= 255),
  fsEmail    text collate nocase check (length(fsEmail) <= 255)
);
create index tblcardlib_fsUserID on tblcardlib (fsUserID);

create table tblcompanyuser (
  fsID       text not null primary key collate nocase check (length(fsID) <= 40),
  fsUserID   text collate nocase check (length(fsUserID) <= 40),
  fsDepartID text collate nocase check (length(fsDepartID) <= 40),
  fsName     text collate nocase check (length(fsName) <= 100)
);
create index tblcompanyuser_fsDepartID on tblcompanyuser (fsDepartID);

create table tblcompanyorg (
  fsID        text not null primary key collate nocase check (length(fsID) <= 40),
  fsUserID    text collate nocase check (length(fsUserID) <= 40),
  fsDepartID  text collate nocase check (length(fsDepartID) <= 40),
  fsCDepartID text collate nocase check (length(fsCDepartID) <= 40),
  fnSort      integer,
  fnType      integer
);
create index tblcompanyorg_fsDepartID on tblcompanyorg (fsDepartID);
create index tblcompanyorg_fsCDepartID on tblcompanyorg (fsCDepartID);

create table tbltemplate (
  fsTempID      text not null primary key collate nocase check (length(fsTempID) <= 40),
  fsOwnerUserID text collate nocase check (length(fsOwnerUserID) <= 40),
  fsName        text collate nocase check (length(fsName) <= 50),
  fbData        text,
  fdDate        real,
  fnStatus      integer
);
